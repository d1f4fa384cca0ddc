// The typed-input panel's contents. The polyline tools own this state and
// write the typed characters into it themselves; the shell only shows it
// (TfmKeyInput in the app) through TToolHost::UpdateKeyInput.
#pragma once

#include <QPoint>
#include <QString>

struct TKeyInputPanel {
    bool visible = false;
    // Top-left corner on the screen, in screen pixels.
    QPoint position;
    QString lengthText;  // edtLength
    QString angleText;   // edtAngle
    // The active step: the enabled edit takes the keys (white), the other is
    // disabled (sky blue 0xF0CAA6).
    bool lengthEnabled = true;
    bool angleEnabled = false;

    bool operator==(const TKeyInputPanel&) const = default;
};
