// The typed-input panel of the polyline tools: a borderless stay-on-top
// strip with the length and angle fields. It has no behaviour of its own:
// the tool keeps the state (TKeyInputPanel) and the shell shows it here.
// It never takes the focus, so keys keep going to the drawing window.
#pragma once

#include <QWidget>

#include "command/key_input_panel.h"

class QLabel;
class QLineEdit;

class TfmKeyInput : public QWidget {
    Q_OBJECT

public:
    explicit TfmKeyInput(QWidget* parent = nullptr);

    // Shows, moves, refills and enables the fields as the state says; a
    // state that is not visible hides the panel.
    void ShowState(const TKeyInputPanel& panel);

    QLineEdit* edtLength() const { return edtLength_; }
    QLineEdit* edtAngle() const { return edtAngle_; }

private:
    static void ShowFieldState(QLineEdit* edit, const QString& text, bool enabled);

    QLabel* lbl1_ = nullptr;
    QLabel* lbl2_ = nullptr;
    QLineEdit* edtLength_ = nullptr;
    QLineEdit* edtAngle_ = nullptr;
};
