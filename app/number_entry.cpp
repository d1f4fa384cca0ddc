#include "app/number_entry.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>
#include <optional>

#include "platform/user_messages.h"
#include "support/number_text.h"
#include "support/string_records.h"

namespace app {

using support::IsCompleteNumberEntry;
using support::IsNumberEntryWhileTyping;

namespace {

const QString& DecimalMessage()
{
    static const QString text = QStringLiteral("请输入一个数值！");
    return text;
}

const QString& IntegerMessage()
{
    static const QString text = QStringLiteral("请输入一个整数！");
    return text;
}

// Remembers the last two acceptable texts of one edit, so a check can go
// back exactly one change whatever QLineEdit's undo steps are.
class EditMemory : public QObject {
public:
    static constexpr const char* kName = "numberEntryMemory";

    EditMemory(QLineEdit* edit, NumberEntryKind kind, bool noMinus)
        : QObject(edit), edit_(edit), kind_(kind), noMinus_(noMinus)
    {
        setObjectName(QLatin1String(kName));
        // Reads the edit's text rather than the signal's: a check may already
        // have restored it when a late textChanged arrives.
        QObject::connect(edit, &QLineEdit::textChanged, this, [this] { Remember(); });
    }

    static EditMemory* Find(QLineEdit* edit)
    {
        return dynamic_cast<EditMemory*>(
            edit->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly));
    }

    // Finds or creates the memory and sets the rule of the current check.
    static EditMemory* For(QLineEdit* edit, NumberEntryKind kind, bool noMinus)
    {
        EditMemory* memory = Find(edit);
        if (!memory)
            return new EditMemory(edit, kind, noMinus);
        memory->kind_ = kind;
        memory->noMinus_ = noMinus;
        return memory;
    }

    void Remember()
    {
        if (busy_)
            return;
        const QString text = edit_->text();
        if (!IsNumberEntryWhileTyping(text, kind_, noMinus_))
            return;
        if (current_ && *current_ == text)
            return;
        previous_ = std::move(current_);
        current_ = text;
    }

    // The text before the last change: the last acceptable text unless the
    // edit still shows it, then the one before.
    std::optional<QString> TextBeforeLastChange() const
    {
        const QString text = edit_->text();
        if (current_ && *current_ != text)
            return current_;
        if (previous_ && *previous_ != text)
            return previous_;
        return std::nullopt;
    }

    bool busy_ = false;

private:
    QLineEdit* edit_;
    NumberEntryKind kind_;
    bool noMinus_;
    std::optional<QString> current_;
    std::optional<QString> previous_;
};

// Puts the edit back to its text before the last change. The edit's own undo
// is tried first (it keeps the undo history); when it does not land on that
// text, the text is set directly.
void RevertLastChange(QLineEdit* edit, EditMemory* memory)
{
    const std::optional<QString> target = memory->TextBeforeLastChange();
    const QString bad = edit->text();
    const int cursor = edit->cursorPosition();
    edit->undo();
    if (!target || edit->text() == *target)
        return;
    edit->setText(*target);
    // A change of k characters left the cursor k places behind where it was.
    const int restored = cursor - int(bad.size() - target->size());
    edit->setCursorPosition(std::clamp(restored, 0, int(target->size())));
}

// Sets busy for the lifetime of one check: the message box takes the focus
// away, and the undo and setText of the revert emit change signals; checks
// started by these must not run again on the same edit.
class BusyScope {
public:
    explicit BusyScope(EditMemory* memory) : memory_(memory) { memory_->busy_ = true; }
    ~BusyScope()
    {
        memory_->busy_ = false;
        memory_->Remember();
    }

private:
    EditMemory* memory_;
};

bool CheckWhileTyping(QLineEdit* edit, NumberEntryKind kind, bool noMinus, const QString& message)
{
    if (!edit)
        return true;
    EditMemory* memory = EditMemory::For(edit, kind, noMinus);
    if (memory->busy_)
        return true;
    if (IsNumberEntryWhileTyping(edit->text(), kind, noMinus)) {
        memory->Remember();
        return true;
    }
    BusyScope busy(memory);
    platform::ShowPlainMessage(message);
    RevertLastChange(edit, memory);
    return false;
}

bool CheckOnExit(QLineEdit* edit, NumberEntryKind kind, bool noMinus, const QString& message)
{
    if (!edit)
        return true;
    EditMemory* memory = EditMemory::For(edit, kind, noMinus);
    if (memory->busy_)
        return true;
    BusyScope busy(memory);
    if (edit->text().isEmpty())
        edit->setText(QStringLiteral("0"));
    if (IsCompleteNumberEntry(edit->text(), kind, noMinus))
        return true;
    platform::ShowPlainMessage(message);
    RevertLastChange(edit, memory);
    if (!IsCompleteNumberEntry(edit->text(), kind, noMinus))
        edit->setText(QStringLiteral("0"));
    return false;
}

}  // namespace

bool CheckEditDecimal(QLineEdit* edit, bool noMinus)
{
    return CheckWhileTyping(edit, NumberEntryKind::Decimal, noMinus, DecimalMessage());
}

bool CheckEditDecimalOrZero(QLineEdit* edit, bool noMinus)
{
    return CheckOnExit(edit, NumberEntryKind::Decimal, noMinus, DecimalMessage());
}

bool CheckEditInteger(QLineEdit* edit, bool noMinus)
{
    return CheckWhileTyping(edit, NumberEntryKind::Integer, noMinus, IntegerMessage());
}

bool CheckEditIntegerOrZero(QLineEdit* edit, bool noMinus)
{
    return CheckOnExit(edit, NumberEntryKind::Integer, noMinus, IntegerMessage());
}

void FilterNumberKey(QLineEdit* edit, QChar& key)
{
    if (key == u'-')
        return;
    QString kept = edit ? edit->text() : QString();
    if (edit && edit->hasSelectedText())
        kept.remove(edit->selectionStart(), edit->selectionLength());
    if (!support::IsNumberKey(support::UStringToStdString(kept), key))
        key = QChar(0);
}

NumberEntryWatcher::NumberEntryWatcher(QLineEdit* edit, NumberEntryKind kind, bool noMinus)
    : QObject(edit), edit_(edit), kind_(kind), noMinus_(noMinus)
{
    // Starts the memory with the text the field holds now.
    EditMemory::For(edit, kind, noMinus)->Remember();
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this] { CheckChange(); });
    connect(edit, &QLineEdit::editingFinished, this, [this] { CheckExit(); });
}

void NumberEntryWatcher::CheckChange()
{
    if (kind_ == NumberEntryKind::Decimal)
        CheckEditDecimal(edit_, noMinus_);
    else
        CheckEditInteger(edit_, noMinus_);
}

void NumberEntryWatcher::CheckExit()
{
    if (kind_ == NumberEntryKind::Decimal)
        CheckEditDecimalOrZero(edit_, noMinus_);
    else
        CheckEditIntegerOrZero(edit_, noMinus_);
}

bool NumberEntryWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != edit_ || event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    for (QChar c : key->text()) {
        if (!c.isPrint())
            continue;
        FilterNumberKey(edit_, c);
        if (c.isNull())
            return true;
    }
    return false;
}

NumberEntryWatcher* WatchNumberEntry(QLineEdit* edit, NumberEntryKind kind, bool noMinus)
{
    // Two watchers would check every change twice.
    delete edit->findChild<NumberEntryWatcher*>(QString(), Qt::FindDirectChildrenOnly);
    return new NumberEntryWatcher(edit, kind, noMinus);
}

}  // namespace app
