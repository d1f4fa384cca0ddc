// Validation of numeric edit fields: what the user types is checked on every
// change, and a field left empty or holding no number is mended on exit.
//
// The plain checks run on each change: an empty text and the beginning of a
// number ("-", ".", "-.") pass, anything else shows the message and puts the
// text back to what it was before the offending change. The or-zero checks
// run when the field is left: an empty field becomes "0"; a text that is no
// complete number shows the message, goes back one change, and becomes "0"
// if that still is no number.
//
// QLineEdit's own undo merges a run of typed characters into one step, so the
// checks remember the last acceptable texts of each edit they see (a child
// object listening to textChanged) and restore from that. The first check on
// an edit with no memory yet falls back to QLineEdit::undo().
#pragma once

#include <QChar>
#include <QObject>

#include "support/number_text.h"

class QEvent;
class QLineEdit;

namespace app {

// Each returns false when it showed the message and restored the text.
bool CheckEditDecimal(QLineEdit* edit, bool noMinus);
bool CheckEditDecimalOrZero(QLineEdit* edit, bool noMinus);
bool CheckEditInteger(QLineEdit* edit, bool noMinus);
bool CheckEditIntegerOrZero(QLineEdit* edit, bool noMinus);

// Key filter on the typed character: '-' always passes, a digit and
// backspace pass, '.' passes while the text outside the selection (the part
// the key does not replace) holds none; any other character is set to 0.
void FilterNumberKey(QLineEdit* edit, QChar& key);

using support::NumberEntryKind;

// Wires an edit field: textEdited runs the plain check, editingFinished the
// or-zero check, and printable key presses go through FilterNumberKey
// (swallowed keys never reach the edit). Control keys, shortcuts and input
// method text are left to the edit; the change check catches what they bring.
// A child of the edit, so it lives as long as the edit.
class NumberEntryWatcher : public QObject {
    Q_OBJECT

public:
    NumberEntryWatcher(QLineEdit* edit, NumberEntryKind kind, bool noMinus);

    QLineEdit* Edit() const { return edit_; }
    NumberEntryKind Kind() const { return kind_; }
    bool NoMinus() const { return noMinus_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CheckChange();
    void CheckExit();

    QLineEdit* edit_;
    NumberEntryKind kind_;
    bool noMinus_;
};

// Creates the watcher of an edit, replacing the one it had.
NumberEntryWatcher* WatchNumberEntry(QLineEdit* edit, NumberEntryKind kind, bool noMinus = false);

}  // namespace app
