/*
 * Lays out a small fixed panel with two labelled read-only fields and mirrors a TKeyInputPanel
 * state into it. The constructor builds the widgets and shows a default state; after that
 * ShowState is the way in, and it passes each field to ShowFieldState. Text, position and
 * visibility are compared first, so repeating the same state does not set them again.
 */
#include "app/dialogs/key_input_form.h"

#include <QLabel>
#include <QLineEdit>

#include "platform/colour.h"

namespace {

// The waiting field's background; the active one is white.
constexpr platform::TColor kInactiveFieldColour = 0xF0CAA6;

}  // namespace

TfmKeyInput::TfmKeyInput(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("fmKeyInput"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Exactly the extent of the fields: 112 + 73 = 185 across and 23 + 19 = 42 down.
    setFixedSize(185, 42);
    QPalette face = palette();
    face.setColor(QPalette::Window, platform::ToQColor(platform::kSysBtnFace));
    setPalette(face);
    setAutoFillBackground(true);
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    setFont(font);

    lbl1_ = new QLabel(QStringLiteral("输入长度(回车确认)："), this);
    lbl1_->setObjectName(QStringLiteral("lbl1"));
    lbl1_->setGeometry(2, 4, 116, 13);
    lbl2_ = new QLabel(QStringLiteral("输入角度(回车确认)："), this);
    lbl2_->setObjectName(QStringLiteral("lbl2"));
    lbl2_->setGeometry(0, 26, 116, 13);
    for (QLabel* label : {lbl1_, lbl2_})
        label->setAttribute(Qt::WA_TranslucentBackground);

    edtLength_ = new QLineEdit(this);
    edtLength_->setObjectName(QStringLiteral("edtLength"));
    edtLength_->setGeometry(112, 0, 73, 22);
    edtAngle_ = new QLineEdit(this);
    edtAngle_->setObjectName(QStringLiteral("edtAngle"));
    edtAngle_->setGeometry(112, 23, 73, 19);
    for (QLineEdit* edit : {edtLength_, edtAngle_}) {
        edit->setFrame(false);
        // The tool writes the typed characters itself.
        edit->setReadOnly(true);
        edit->setFocusPolicy(Qt::NoFocus);
    }
    // Above the labels, which reach under the fields.
    edtLength_->raise();
    edtAngle_->raise();

    ShowState(TKeyInputPanel{});
}

void TfmKeyInput::ShowFieldState(QLineEdit* edit, const QString& text, bool enabled)
{
    // setText moves the cursor and drops any selection, so unchanged text is left alone.
    if (edit->text() != text)
        edit->setText(text);
    edit->setEnabled(enabled);
    const QColor background = enabled ? QColor(Qt::white) : platform::ToQColor(kInactiveFieldColour);
    QPalette colours = edit->palette();
    // All three groups need the colour: a disabled field paints from the Disabled group, and in a
    // window without activation the Inactive group applies.
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        colours.setColor(group, QPalette::Base, background);
    edit->setPalette(colours);
}

void TfmKeyInput::ShowState(const TKeyInputPanel& panel)
{
    ShowFieldState(edtLength_, panel.lengthText, panel.lengthEnabled);
    ShowFieldState(edtAngle_, panel.angleText, panel.angleEnabled);
    if (pos() != panel.position)
        move(panel.position);
    // Visibility comes last, so a panel that was hidden appears with its text and position already
    // in place.
    if (isVisible() != panel.visible)
        setVisible(panel.visible);
}
