/*
 * Routes each message to one shared handler, or to the log when none is installed. The two helpers
 * fill in a request and pass it to ShowMessage, dropping the answer. MessageRecorder takes over
 * the handler slot while it lives and puts the previous handler back at the end.
 */
#include "platform/user_messages.h"

#include <QDebug>

namespace platform {

namespace {

MessageHandler& CurrentHandler()
{
    static MessageHandler handler;
    return handler;
}

MessageResult FirstButton(MessageButtons buttons)
{
    switch (buttons) {
    case MessageButtons::YesNo:
    case MessageButtons::YesNoCancel:
        return MessageResult::Yes;
    default:
        return MessageResult::Ok;
    }
}

}  // namespace

MessageHandler SetMessageHandler(MessageHandler handler)
{
    MessageHandler previous = std::move(CurrentHandler());
    CurrentHandler() = std::move(handler);
    return previous;
}

MessageResult ShowMessage(const MessageRequest& request)
{
    if (CurrentHandler())
        return CurrentHandler()(request);
    qWarning().noquote() << "message:" << request.caption << request.text;
    return FirstButton(request.buttons);
}

void ShowWarning(const QString& text)
{
    ShowMessage({QStringLiteral("警告"), text, MessageIcon::Warning, MessageButtons::Ok});
}

void ShowPlainMessage(const QString& text)
{
    ShowMessage({QString(), text, MessageIcon::None, MessageButtons::Ok});
}

MessageRecorder::MessageRecorder(MessageResult answer) : answer_(answer)
{
    // The handler holds this, so the recorder must stay in place while installed, and nested
    // recorders must end in reverse order of creation.
    previous_ = SetMessageHandler([this](const MessageRequest& request) {
        messages_.push_back(request);
        if (queued_.empty())
            return answer_;
        const MessageResult answer = queued_.front();
        queued_.pop_front();
        return answer;
    });
}

MessageRecorder::~MessageRecorder()
{
    SetMessageHandler(std::move(previous_));
}

}  // namespace platform
