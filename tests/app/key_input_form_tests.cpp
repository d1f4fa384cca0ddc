/*
 * Tests the small input form that shows a length and an angle beside the drawing. One test checks
 * its fixed layout, window flags and labels, the other pushes a series of panel states through
 * ShowState and reads visibility, position, texts and colours back. The form only displays: its
 * length field takes no typing, and the values come from the state it is given.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>

#include "app/dialogs/key_input_form.h"

namespace {

// Qt keeps separate colours for enabled and disabled widgets, so the background is read from the
// group that matches the field's present state.
QColor FieldColour(const QLineEdit* edit)
{
    return edit->palette().color(edit->isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Base);
}

TEST(KeyInputForm, LayoutAndLabels)
{
    TfmKeyInput form;
    EXPECT_EQ(form.objectName(), QStringLiteral("fmKeyInput"));
    EXPECT_EQ(form.size(), QSize(185, 42));
    const Qt::WindowFlags flags = form.windowFlags();
    // The form floats above the drawing without a frame and must not take the keyboard focus from
    // it.
    EXPECT_TRUE(flags & Qt::FramelessWindowHint);
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowDoesNotAcceptFocus);
    // Creating the form doesn't show it; that is left to the first visible state.
    EXPECT_FALSE(form.isVisible());
    struct Label {
        const char* name;
        QRect geometry;
        const char16_t* text;
    };
    const Label labels[] = {
        {"lbl1", QRect(2, 4, 116, 13), u"输入长度(回车确认)："},
        {"lbl2", QRect(0, 26, 116, 13), u"输入角度(回车确认)："},
    };
    for (const Label& l : labels) {
        auto* label = form.findChild<QLabel*>(QLatin1String(l.name));
        ASSERT_TRUE(label) << l.name;
        EXPECT_EQ(label->geometry(), l.geometry);
        EXPECT_EQ(label->text(), QString::fromUtf16(l.text));
    }
    // The accessors must return the very widgets that carry these object names, not copies with
    // the same look.
    ASSERT_EQ(form.findChild<QLineEdit*>(QStringLiteral("edtLength")), form.edtLength());
    ASSERT_EQ(form.findChild<QLineEdit*>(QStringLiteral("edtAngle")), form.edtAngle());
    EXPECT_EQ(form.edtLength()->geometry(), QRect(112, 0, 73, 22));
    EXPECT_EQ(form.edtAngle()->geometry(), QRect(112, 23, 73, 19));
    EXPECT_FALSE(form.edtLength()->hasFrame());
    // Keys stay with the drawing window; the tool fills the fields.
    EXPECT_EQ(form.edtLength()->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(form.edtLength()->isReadOnly());
}

TEST(KeyInputForm, ShowsTheToolsState)
{
    // White marks the field that is being filled in, sky blue the one that is disabled.
    const QColor white(255, 255, 255);
    const QColor skyBlue(0xA6, 0xCA, 0xF0);
    TfmKeyInput form;
    struct Step {
        const char* what;
        TKeyInputPanel state;
        QColor length, angle;
    };
    // All steps go to the same form in this order, so each must replace what the one before left
    // behind. In the angle step the two colours swap, and the hidden step has to clear the texts
    // "12" and "-4" although nothing is on screen.
    const Step steps[] = {
        {"length step", {true, QPoint(300, 200), QStringLiteral("12"), QString(), true, false}, white, skyBlue},
        {"angle step", {true, QPoint(310, 220), QStringLiteral("12"), QStringLiteral("-4"), false, true}, skyBlue, white},
        {"hidden", {false, QPoint(310, 220), QString(), QString(), true, false}, white, skyBlue},
        {"shown again", {true, QPoint(5, 6), QStringLiteral("3.5"), QString(), true, false}, white, skyBlue},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        form.ShowState(s.state);
        EXPECT_EQ(form.isVisible(), s.state.visible);
        EXPECT_EQ(form.pos(), s.state.position);
        EXPECT_EQ(form.edtLength()->text(), s.state.lengthText);
        EXPECT_EQ(form.edtAngle()->text(), s.state.angleText);
        EXPECT_EQ(form.edtLength()->isEnabled(), s.state.lengthEnabled);
        EXPECT_EQ(form.edtAngle()->isEnabled(), s.state.angleEnabled);
        EXPECT_EQ(FieldColour(form.edtLength()), s.length);
        EXPECT_EQ(FieldColour(form.edtAngle()), s.angle);
    }
}

}  // namespace
