/*
 * Builds and styles the widgets that the parameter dialogs share. The Add functions create a
 * control under a parent, give it an object name and a fixed rectangle, and leave its deletion to
 * Qt's parent chain. The font functions translate between the program's font value and QFont in
 * both directions. The rest handles a dialog window as a whole: its frame, position, tab pages,
 * keyboard focus and the refusal of bad input.
 */
#include "app/dialogs/dialog_parts.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>

#include "platform/colour.h"
#include "platform/font_value.h"
#include "platform/user_messages.h"

namespace app {

void TakeChosenFont(platform::FontValue& font, const QFont& chosen, const QString& shownFamily)
{
    if (chosen.family() != shownFamily)
        font.name = chosen.family();
    // pointSize() is -1 for a font sized in pixels; the old size then stays.
    if (chosen.pointSize() > 0)
        font.SetSize(chosen.pointSize());
    // The style is rebuilt from zero, so a bit that the user switched off is cleared as well.
    int style = 0;
    if (chosen.bold())
        style |= platform::FontStyleBold;
    if (chosen.italic())
        style |= platform::FontStyleItalic;
    if (chosen.underline())
        style |= platform::FontStyleUnderline;
    if (chosen.strikeOut())
        style |= platform::FontStyleStrikeOut;
    font.style = style;
}

QFont DialogFont(const platform::FontValue& font)
{
    QFont q(font.name);
    // QFont accepts only point sizes above zero, hence the fallback.
    q.setPointSize(font.Size() > 0 ? font.Size() : 9);
    q.setBold(font.Bold());
    q.setItalic(font.Italic());
    q.setUnderline(font.Underline());
    q.setStrikeOut(font.StrikeOut());
    return q;
}

void ShowInFont(QWidget* field, const platform::FontValue& font)
{
    field->setFont(DialogFont(font));
    // Starts from the field's own palette, so that only the text colour changes.
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, platform::ToQColor(font.color));
    field->setPalette(palette);
}

void SetUpFixedDialog(QDialog* dialog, const QString& name, const QString& caption, int clientWidth,
                      int clientHeight)
{
    // CustomizeWindowHint drops the default title bar hints, so only those listed here apply. Call
    // this before the dialog is shown, because setWindowFlags hides a visible widget.
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    dialog->setObjectName(name);
    dialog->setWindowTitle(caption);
    dialog->setFixedSize(clientWidth, clientHeight);
}

void CentreOnScreen(QWidget* window)
{
    // The available area leaves out space such as the task bar. An area centred at (959, 519) and
    // a 258 by 126 window, whose own centre is (128, 62), give the position (831, 457).
    if (QScreen* screen = window->screen())
        window->move(screen->availableGeometry().center() - window->rect().center());
}

void SetPageShown(QTabWidget* tabs, int page, bool shown)
{
    tabs->setTabEnabled(page, shown);
    tabs->setTabVisible(page, shown);
}

void FocusForTyping(QWidget* field)
{
    if (!field)
        return;
    // A widget that is neither of the two text fields below just gets the focus.
    field->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->selectAll();
    else if (auto* memo = qobject_cast<QPlainTextEdit*>(field))
        memo->selectAll();
}

QLabel* AddLabel(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    return label;
}

QLineEdit* AddEdit(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    return edit;
}

QGroupBox* AddGroupBox(QWidget* parent, const QString& name, const QString& title, const QRect& geometry)
{
    auto* box = new QGroupBox(title, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

QCheckBox* AddCheckBox(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* box = new QCheckBox(text, parent);
    box->setObjectName(name);
    box->setGeometry(geometry);
    return box;
}

QButtonGroup* AddRadioGroup(QWidget* parent, const QString& name, const QString& title, const QRect& geometry,
                            const QStringList& captions, const std::function<QRect(int id)>& place,
                            QGroupBox** boxOut)
{
    QGroupBox* box = AddGroupBox(parent, name, title, geometry);
    // The button group is a child of the box and goes away with it. The group itself is not a
    // widget, so the radio buttons need the box as their parent too.
    auto* buttons = new QButtonGroup(box);
    for (int i = 0; i < int(captions.size()); ++i) {
        auto* radio = new QRadioButton(captions[i], box);
        radio->setObjectName(name + QString::number(i));
        radio->setGeometry(place(i));
        // The explicit id makes checkedId() return the caption's index; without it Qt would hand
        // out negative ids.
        buttons->addButton(radio, i);
    }
    *boxOut = box;
    return buttons;
}

QPushButton* AddButton(QWidget* parent, const QString& name, const QString& text, const QRect& geometry)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setGeometry(geometry);
    // Enter in a field presses the dialog's default button, never the last
    // one clicked.
    button->setAutoDefault(false);
    return button;
}

void RefuseField(QLineEdit* edit, const QString& message)
{
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    platform::ShowWarning(message);
}

QString NumberRequiredMessage()
{
    return QStringLiteral("请输入数字!");
}

QString IntegerRequiredMessage()
{
    return QStringLiteral("请输入整型数字!");
}

QString CopyCountRangeMessage()
{
    // The limits come from the constants, so the text follows a change to them; now it names 0 and
    // 100.
    return QStringLiteral("请输入不小于%1且不超过%2的整数!").arg(kMinCopyCount).arg(kMaxCopyCount);
}

}  // namespace app
