// Helpers shared by the dialog tests: typing into fields as the keyboard
// does and reading back the recorded message boxes.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QStringList>
#include <QTest>

#include "platform/user_messages.h"

namespace dialogtest {

// Replaces the field's text by typing, key by key, through its filters and
// checks; an empty text clears it with Backspace.
inline void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Backspace);
    else
        QTest::keyClicks(edit, text);
}

// Types into whatever has the focus, key by key, as a keyboard does: '\n'
// is Enter and '\t' is Tab.
inline void TypeKeys(const QString& keys)
{
    for (const QChar ch : keys) {
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        if (ch == u'\n')
            QTest::keyClick(focus, Qt::Key_Return);
        else if (ch == u'\t')
            QTest::keyClick(focus, Qt::Key_Tab);
        else
            QTest::keyClicks(focus, QString(ch));
    }
}

// Shows the dialog modelessly and makes it the active window, so focus
// moves as it does for a user.
inline void ShowActive(QWidget* dialog)
{
    dialog->show();
    QApplication::setActiveWindow(dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(dialog));
}

// Texts of the recorded messages; refusals of the dialogs themselves carry
// the caption "警告" and the exclamation icon, the field checks none.
inline QStringList Texts(const platform::MessageRecorder& recorder)
{
    QStringList texts;
    for (const platform::MessageRequest& request : recorder.Messages()) {
        const bool dialogRefusal = request.text.endsWith(u'!');
        EXPECT_EQ(request.caption, dialogRefusal ? QStringLiteral("警告") : QString()) << request.text.toStdString();
        EXPECT_EQ(request.icon, dialogRefusal ? platform::MessageIcon::Warning : platform::MessageIcon::None);
        EXPECT_EQ(request.buttons, platform::MessageButtons::Ok);
        texts.append(request.text);
    }
    return texts;
}

inline const QString kNumber = QStringLiteral("请输入数字!");
inline const QString kInteger = QStringLiteral("请输入整型数字!");
// A copy count that is a number but not one of 0 to 100.
inline const QString kCopyRange = QStringLiteral("请输入不小于0且不超过100的整数!");
inline const QString kFieldDecimal = QStringLiteral("请输入一个数值！");
inline const QString kFieldInteger = QStringLiteral("请输入一个整数！");

}  // namespace dialogtest
