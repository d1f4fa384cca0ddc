/*
 * Checks the Qt dialogs that the application installs behind the platform's message and printer
 * hooks, together with the Chinese button texts. Most of it runs real modal loops: an action is
 * queued on a timer, the blocking call is made, and the action then presses a button from inside
 * the loop. Hooks and translations outlive a test, so a test that installs a hook saves the
 * earlier one and puts it back, and the translations are removed after use.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTimer>

#include <functional>

#include "app/message_boxes.h"
#include "app/printer_dialogs.h"
#include "app/qt_translations.h"
#include "app_test_support.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>

#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>

using platform::MessageButtons;
using platform::MessageIcon;
using platform::MessageResult;

namespace {

// Runs act on the modal widget once the modal loop is up.
void WhenModal(std::function<void(QWidget*)> act)
{
    // Must be queued before the blocking call, since only that call's event loop lets the timer
    // fire. The action is copied into the timer's lambda, but what it captured by reference has to
    // live until the call returns. It receives null if no modal widget is up, so callers check
    // what they get.
    QTimer::singleShot(0, [act] { act(QApplication::activeModalWidget()); });
}

TEST(MessageBoxes, RequestsBecomeQMessageBoxes)
{
    struct Case {
        platform::MessageRequest request;
        QString title;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
    };
    // A box without a caption of its own shows the product title.
    apptest::ScopedDataFolder data;
    // The second case has an empty caption and expects the name written here as its title.
    data.Write(QStringLiteral("kvsoftname.ini"), QStringLiteral("[softname]\r\nname=编辑器\r\n").toUtf8());
    const Case cases[] = {
        {{QStringLiteral("警告"), QStringLiteral("请输入数字!"), MessageIcon::Warning, MessageButtons::Ok},
         QStringLiteral("警告"), QMessageBox::Warning, QMessageBox::Ok},
        {{QString(), QStringLiteral("请输入一个数值！"), MessageIcon::None, MessageButtons::Ok},
         QStringLiteral("编辑器"), QMessageBox::NoIcon, QMessageBox::Ok},
        {{QStringLiteral("警告"), QStringLiteral("真的要删除吗?"), MessageIcon::Question, MessageButtons::YesNo},
         QStringLiteral("警告"), QMessageBox::Question, QMessageBox::Yes | QMessageBox::No},
        {{QStringLiteral("提示"), QStringLiteral("x"), MessageIcon::Information, MessageButtons::YesNoCancel},
         QStringLiteral("提示"), QMessageBox::Information,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel},
        {{QStringLiteral("错误"), QStringLiteral("y"), MessageIcon::Error, MessageButtons::OkCancel},
         QStringLiteral("错误"), QMessageBox::Critical, QMessageBox::Ok | QMessageBox::Cancel},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request.text.toStdString());
        // The box is only built and inspected, never shown, so this test needs no timer. The
        // unique_ptr deletes it after each case.
        std::unique_ptr<QMessageBox> box(app::NewMessageBox(c.request, nullptr));
        EXPECT_EQ(box->windowTitle(), c.title);
        EXPECT_EQ(box->text(), c.request.text);
        EXPECT_EQ(box->icon(), c.icon);
        // Compares the whole set of flags, so a surplus button fails as much as a missing one.
        EXPECT_EQ(box->standardButtons(), c.buttons);
    }
}

TEST(MessageBoxes, TheInstalledHandlerAnswersWithTheButtonPressed)
{
    struct Case {
        MessageButtons buttons;
        QMessageBox::StandardButton press;  // NoButton: closed by Escape
        MessageResult answer;
    };
    // Closing without a button still needs an answer: No where the box offers only Yes and No,
    // Cancel where it has a Cancel button.
    const Case cases[] = {
        {MessageButtons::Ok, QMessageBox::Ok, MessageResult::Ok},
        {MessageButtons::YesNo, QMessageBox::Yes, MessageResult::Yes},
        {MessageButtons::YesNo, QMessageBox::No, MessageResult::No},
        {MessageButtons::YesNo, QMessageBox::NoButton, MessageResult::No},
        {MessageButtons::YesNoCancel, QMessageBox::Cancel, MessageResult::Cancel},
        {MessageButtons::OkCancel, QMessageBox::NoButton, MessageResult::Cancel},
    };
    // Clears the handler and gets the earlier one back in the same call, so that it can be
    // restored after the loop.
    const platform::MessageHandler before = platform::SetMessageHandler(nullptr);
    app::InstallMessageBoxes();
    for (const Case& c : cases) {
        QString shown;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            // Leaves only the lambda on failure, not the test around it.
            ASSERT_TRUE(box);
            shown = box->text();
            if (c.press == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.press)->click();
        });
        EXPECT_EQ(platform::ShowMessage({QStringLiteral("警告"), QStringLiteral("问"), MessageIcon::Question,
                                         c.buttons}),
                  c.answer);
        // Stays empty if the action never reached a message box, so this shows that the answer
        // came from the expected one.
        EXPECT_EQ(shown, QStringLiteral("问"));
    }
    platform::SetMessageHandler(before);
}

TEST(QtTranslations, MessageBoxButtonsSpeakChinese)
{
    // The install script installs Qt's translations.
    ASSERT_TRUE(app::InstallQtTranslations());
    const platform::MessageHandler before = platform::SetMessageHandler(nullptr);
    app::InstallMessageBoxes();
    struct Case {
        MessageButtons buttons;
        QStringList texts;  // in the order of the box's standard buttons
        MessageResult answer;
    };
    const Case cases[] = {
        {MessageButtons::Ok, {QStringLiteral("确定")}, MessageResult::Ok},
        {MessageButtons::YesNo, {QStringLiteral("是"), QStringLiteral("否")}, MessageResult::Yes},
        {MessageButtons::YesNoCancel, {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")},
         MessageResult::Yes},
        {MessageButtons::OkCancel, {QStringLiteral("确定"), QStringLiteral("取消")}, MessageResult::Ok},
    };
    for (const Case& c : cases) {
        QStringList texts;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_TRUE(box);
            // Asks for the buttons in a fixed order, because their order on screen depends on the
            // platform's style. button() gives null for those the box lacks. The pattern drops a
            // mnemonic in brackets as well as a bare ampersand, so "是(&Y)" becomes "是".
            for (auto button : {QMessageBox::Ok, QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel})
                if (QAbstractButton* b = box->button(button))
                    texts << b->text().remove(QRegularExpression(QStringLiteral("\\(&.\\)|&")));
            // Presses the affirmative button, which also ends the modal loop; hence the expected
            // answers are just Ok and Yes.
            box->button(c.buttons == MessageButtons::Ok || c.buttons == MessageButtons::OkCancel ? QMessageBox::Ok
                                                                                                 : QMessageBox::Yes)
                ->click();
        });
        EXPECT_EQ(platform::ShowMessage({QStringLiteral("警告"), QStringLiteral("问"), MessageIcon::Question, c.buttons}),
                  c.answer);
        EXPECT_EQ(texts, c.texts);
    }
    platform::SetMessageHandler(before);

    // Qt's file dialog too.
    QFileDialog files(nullptr, QStringLiteral("打开"));
    // A native dialog would have no Qt child widgets, and the button box could not be found below.
    files.setOption(QFileDialog::DontUseNativeDialog);
    files.setAcceptMode(QFileDialog::AcceptOpen);
    auto* box = files.findChild<QDialogButtonBox*>();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    // Translators belong to the application, not to this test. The next test expects an English
    // "Yes" and would fail if they stayed installed.
    app::RemoveQtTranslations();
}

TEST(QtTranslations, AMissingTranslationIsPassedOverQuietly)
{
    // A fresh directory holds no translation files, so the lookup is bound to find nothing.
    QTemporaryDir empty;
    platform::MessageRecorder messages;
    EXPECT_FALSE(app::InstallQtTranslations(empty.path()));
    // Quietly means that the failure is told by the return value alone, with no message to the
    // user.
    EXPECT_TRUE(messages.Messages().empty());
    std::unique_ptr<QMessageBox> box(app::NewMessageBox({QString(), QStringLiteral("x"), MessageIcon::None,
                                                         MessageButtons::YesNo}, nullptr));
    // Without a translation the button keeps Qt's built-in text; only the ampersand that marks its
    // shortcut is removed.
    EXPECT_EQ(box->button(QMessageBox::Yes)->text().remove(u'&'), QStringLiteral("Yes"));
}

TEST(PrinterDialogs, TheWrapperRunsTheRealDialogsOnceInstalled)
{
    QPrinter printer(QPrinter::HighResolution);
    TKvPrinter wrapper(&printer);
    // Saves the current runner while clearing it, so the dialogs seen below can only come from the
    // installation that follows.
    const TKvPrinter::DialogRunner before = TKvPrinter::SetDialogRunner(nullptr);
    app::InstallPrinterDialogs();
    struct Case {
        TKvPrinter::Dialog dialog;
        bool accept;
        TKvPrinter::DialogResult result;
    };
    const Case cases[] = {
        {TKvPrinter::Dialog::Print, false, TKvPrinter::DialogResult::Cancelled},
        {TKvPrinter::Dialog::PageSetup, true, TKvPrinter::DialogResult::Accepted},
        {TKvPrinter::Dialog::PageSetup, false, TKvPrinter::DialogResult::Cancelled},
    };
    for (const Case& c : cases) {
        // Both values are reset for each case, so a dialog seen in an earlier round cannot make a
        // later one pass.
        bool rightKind = false;
        QPrinter* onPrinter = nullptr;
        WhenModal([&](QWidget* modal) {
            // The two dialog classes are unrelated below QDialog, so whichever cast succeeds tells
            // which kind was opened.
            if (auto* print = qobject_cast<QPrintDialog*>(modal)) {
                rightKind = c.dialog == TKvPrinter::Dialog::Print;
                onPrinter = print->printer();
            } else if (auto* setup = qobject_cast<QPageSetupDialog*>(modal)) {
                rightKind = c.dialog == TKvPrinter::Dialog::PageSetup;
                onPrinter = setup->printer();
            }
            auto* dialog = qobject_cast<QDialog*>(modal);
            ASSERT_TRUE(dialog);
            if (c.accept)
                dialog->accept();
            else
                dialog->reject();
        });
        // Blocks until the queued action accepts or rejects the dialog, so the captured locals are
        // filled in when it returns.
        EXPECT_EQ(wrapper.RunDialog(c.dialog), c.result);
        EXPECT_TRUE(rightKind);
        // The same object, not a copy: settings chosen in the dialog are made on the caller's
        // printer.
        EXPECT_EQ(onPrinter, &printer);
    }
    TKvPrinter::SetDialogRunner(before);
}

}  // namespace
