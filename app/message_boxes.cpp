/*
 * Turns a platform message request into a modal QMessageBox and its outcome back into a platform
 * result, so callers of the platform layer need no Qt types. Once InstallMessageBoxes has
 * registered the handler, a request passes through ShowMessageBox, which picks a parent, has
 * NewMessageBox build the box, runs it and hands the pressed button to Answer. No state is kept
 * between requests.
 */
#include "app/message_boxes.h"

#include <QApplication>
#include <QMessageBox>

#include <memory>

#include "app/branding.h"

namespace app {

namespace {

QMessageBox::Icon BoxIcon(platform::MessageIcon icon)
{
    switch (icon) {
    case platform::MessageIcon::Information:
        return QMessageBox::Information;
    case platform::MessageIcon::Warning:
        return QMessageBox::Warning;
    case platform::MessageIcon::Error:
        return QMessageBox::Critical;
    case platform::MessageIcon::Question:
        return QMessageBox::Question;
    case platform::MessageIcon::None:
        break;
    }
    // None ends here, as does a value outside the enum, so the box shows without an icon.
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons BoxButtons(platform::MessageButtons buttons)
{
    switch (buttons) {
    case platform::MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case platform::MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case platform::MessageButtons::YesNoCancel:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    case platform::MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// Closing the box by its close button or Escape answers like the last
// button a Windows box would give for it.
platform::MessageResult Answer(int button, platform::MessageButtons buttons)
{
    switch (button) {
    case QMessageBox::Ok:
        return platform::MessageResult::Ok;
    case QMessageBox::Yes:
        return platform::MessageResult::Yes;
    case QMessageBox::No:
        return platform::MessageResult::No;
    case QMessageBox::Cancel:
        return platform::MessageResult::Cancel;
    default:
        break;
    }
    // Reached when exec() returned none of the four buttons above. OkCancel and YesNoCancel both
    // fall to Cancel.
    switch (buttons) {
    case platform::MessageButtons::Ok:
        return platform::MessageResult::Ok;
    case platform::MessageButtons::YesNo:
        return platform::MessageResult::No;
    default:
        return platform::MessageResult::Cancel;
    }
}

}  // namespace

QMessageBox* NewMessageBox(const platform::MessageRequest& request, QWidget* parent)
{
    const QString caption =
        request.caption.isEmpty() ? ProductTitle() : request.caption;
    auto* box = new QMessageBox(BoxIcon(request.icon), caption, request.text,
                                BoxButtons(request.buttons), parent);
    box->setObjectName(QStringLiteral("messageBox"));
    // Escape then counts as pressing No, so exec() returns No and Answer needs no fallback.
    if (request.buttons == platform::MessageButtons::YesNo)
        box->setEscapeButton(QMessageBox::No);
    return box;
}

platform::MessageResult ShowMessageBox(const platform::MessageRequest& request)
{
    // An open modal dialog comes first, so the box stacks above it. With no active window either,
    // the parent stays null and the box is top-level.
    QWidget* parent = QApplication::activeModalWidget();
    if (!parent)
        parent = QApplication::activeWindow();
    // Deletes the box on return; otherwise a parent would keep each one until its own destruction.
    std::unique_ptr<QMessageBox> box(NewMessageBox(request, parent));
    return Answer(box->exec(), request.buttons);
}

void InstallMessageBoxes()
{
    platform::SetMessageHandler(&ShowMessageBox);
}

}  // namespace app
