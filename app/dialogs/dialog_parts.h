// Small pieces the parameter dialogs are built from: fixed-geometry controls
// named after their form's controls, and the refusal of a bad field.
#pragma once

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QDialog;
class QFont;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

namespace platform {
class FontValue;
}

namespace app {

// What a font dialog's choice changes in a font: the family only when the
// user picked another one than the dialog showed (a face this machine lacks
// shows as its substitute), the size when it has one, and the style bits.
void TakeChosenFont(platform::FontValue& font, const QFont& chosen, const QString& shownFamily);
// The font as the dialogs show it: face, size (9 points without one) and
// the style bits.
QFont DialogFont(const platform::FontValue& font);
// A text field shows its text as the entity will: in the font and its colour.
void ShowInFont(QWidget* field, const platform::FontValue& font);


// Shows or hides a page of a tab widget. A hidden page is disabled as well:
// the tab bar's arrow keys and wheel and Ctrl+Tab pass over disabled pages
// only, and would bring up a hidden one.
void SetPageShown(QTabWidget* tabs, int page, bool shown);

// A dialog with a title bar and a close box, no minimize or maximize box,
// and a fixed client area.
void SetUpFixedDialog(QDialog* dialog, const QString& name, const QString& caption, int clientWidth,
                      int clientHeight);
void CentreOnScreen(QWidget* window);

// The field a dialog opens for typing: it gets the keyboard focus with its
// whole text selected, so the first key replaces what is shown. Called from
// the dialog's show event; the window's first widget would take the focus
// otherwise, and a field focused on activation keeps its cursor at the end.
void FocusForTyping(QWidget* field);

QLabel* AddLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
QLineEdit* AddEdit(QWidget* parent, const QString& name, const QRect& geometry);
QPushButton* AddButton(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);
QGroupBox* AddGroupBox(QWidget* parent, const QString& name, const QString& title, const QRect& geometry);
QCheckBox* AddCheckBox(QWidget* parent, const QString& name, const QString& text, const QRect& geometry);

// A group box of radio buttons with ids 0, 1, ... in caption order, each
// named the box's name followed by its id; place gives a button's geometry
// in the box. The box goes to boxOut.
QButtonGroup* AddRadioGroup(QWidget* parent, const QString& name, const QString& title, const QRect& geometry,
                            const QStringList& captions, const std::function<QRect(int id)>& place,
                            QGroupBox** boxOut);

// Focuses the field with its text selected, then shows the warning
// (caption "警告", exclamation icon).
void RefuseField(QLineEdit* edit, const QString& message);

// The refusal texts of the parameter dialogs.
QString NumberRequiredMessage();   // "请输入数字!"
QString IntegerRequiredMessage();  // "请输入整型数字!"

// Copy counts the array commands accept.
constexpr int kMinCopyCount = 0;
constexpr int kMaxCopyCount = 100;
// The refusal of a number outside them: it names the range.
QString CopyCountRangeMessage();

}  // namespace app
