#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <functional>

#include "app/message_boxes.h"
#include "app/printer_dialogs.h"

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
    QApplication::setApplicationDisplayName(QStringLiteral("编辑器"));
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
        std::unique_ptr<QMessageBox> box(app::NewMessageBox(c.request, nullptr));
        EXPECT_EQ(box->windowTitle(), c.title);
        EXPECT_EQ(box->text(), c.request.text);
        EXPECT_EQ(box->icon(), c.icon);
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
    const Case cases[] = {
        {MessageButtons::Ok, QMessageBox::Ok, MessageResult::Ok},
        {MessageButtons::YesNo, QMessageBox::Yes, MessageResult::Yes},
        {MessageButtons::YesNo, QMessageBox::No, MessageResult::No},
        {MessageButtons::YesNo, QMessageBox::NoButton, MessageResult::No},
        {MessageButtons::YesNoCancel, QMessageBox::Cancel, MessageResult::Cancel},
        {MessageButtons::OkCancel, QMessageBox::NoButton, MessageResult::Cancel},
    };
    const platform::MessageHandler before = platform::SetMessageHandler(nullptr);
    app::InstallMessageBoxes();
    for (const Case& c : cases) {
        QString shown;
        WhenModal([&](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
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
        EXPECT_EQ(shown, QStringLiteral("问"));
    }
    platform::SetMessageHandler(before);
}

TEST(PrinterDialogs, TheWrapperRunsTheRealDialogsOnceInstalled)
{
    QPrinter printer(QPrinter::HighResolution);
    TKvPrinter wrapper(&printer);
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
        bool rightKind = false;
        QPrinter* onPrinter = nullptr;
        WhenModal([&](QWidget* modal) {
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
        EXPECT_EQ(wrapper.RunDialog(c.dialog), c.result);
        EXPECT_TRUE(rightKind);
        EXPECT_EQ(onPrinter, &printer);
    }
    TKvPrinter::SetDialogRunner(before);
}

}  // namespace
