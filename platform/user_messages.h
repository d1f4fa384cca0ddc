// Every message box of the model goes through this one service: the app
// installs a handler that shows a QMessageBox, tests install a recorder.
// Never call it from a paint or a coordinate conversion.
#pragma once

#include <QString>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

namespace platform {

enum class MessageIcon { None, Information, Warning, Error, Question };
enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageResult { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString caption;  // empty: the application's own title
    QString text;
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
};

using MessageHandler = std::function<MessageResult(const MessageRequest&)>;

// Installs the handler and returns the previous one. Without a handler the
// message goes to the log and the first button's answer is returned.
MessageHandler SetMessageHandler(MessageHandler handler);

MessageResult ShowMessage(const MessageRequest& request);

// Modal warning with the caption "警告", the exclamation icon and OK.
void ShowWarning(const QString& text);
// Plain message box without a caption of its own.
void ShowPlainMessage(const QString& text);

// Test helper: records every request while it lives and answers with a
// scripted result (Ok by default).
class MessageRecorder {
public:
    explicit MessageRecorder(MessageResult answer = MessageResult::Ok);
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    const std::vector<MessageRequest>& Messages() const { return messages_; }
    void SetAnswer(MessageResult answer) { answer_ = answer; }
    // The next questions get these answers in order, then the set answer.
    void QueueAnswers(std::initializer_list<MessageResult> answers)
    {
        queued_.insert(queued_.end(), answers.begin(), answers.end());
    }
    void Clear() { messages_.clear(); }

private:
    std::vector<MessageRequest> messages_;
    MessageResult answer_;
    std::deque<MessageResult> queued_;
    MessageHandler previous_;
};

}  // namespace platform
