/*
 * Checks number entry in line edits at two levels: check functions called directly or hooked to
 * textEdited, and a watcher that puts a key filter in front of them. The fixture turns strings
 * into key events sent to one QLineEdit, so installed event filters see them before the edit does.
 * A refusal shows up in two places, the text and caret that are put back and the warnings held by
 * the recorder, and the tests compare both. A swallowed key leaves no warning, which is how the
 * tests tell the filter's work from that of the checks.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/user_messages.h"
#include "app/number_entry.h"

using app::NumberEntryKind;

namespace {

// The two texts differ, so comparing a recorded message also shows whether the decimal or the
// integer check ran.
const QString kDecimalMessage = QStringLiteral("请输入一个数值！");
const QString kIntegerMessage = QStringLiteral("请输入一个整数！");

// GoogleTest builds a new fixture for each test, so the edit and the recorder start empty there.
// Inside a table loop they are shared by the rows.
class NumberEntry : public testing::Test {
protected:
    // One key stroke as the keyboard delivers it, through any event filter.
    void Press(int key, const QString& text = QString(), Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // sendEvent() delivers at once and takes no ownership, so the events can live on the
        // stack; postEvent() would need them on the heap.
        QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
        QCoreApplication::sendEvent(&edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
        QCoreApplication::sendEvent(&edit, &release);
    }

    void Type(const QString& text)
    {
        // Digits get their real key code, '5' becoming Qt::Key_0 + 5. Other characters go out as
        // Key_unknown, so their text alone says what was typed.
        for (QChar c : text)
            Press(c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_unknown, QString(c));
    }

    // The messages shown so far, in order.
    QStringList Messages() const
    {
        QStringList texts;
        // Caption and buttons are checked here for each message, on every call. Tests that read
        // recorder.Messages() directly skip that check.
        for (const platform::MessageRequest& request : recorder.Messages()) {
            EXPECT_TRUE(request.caption.isEmpty());
            EXPECT_EQ(request.buttons, platform::MessageButtons::Ok);
            texts.append(request.text);
        }
        return texts;
    }

    platform::MessageRecorder recorder;
    QLineEdit edit;
};

// Dialogs that connect the checks themselves, without the key filter: a
// typed letter reaches the field and the change check takes it out again.
// QLineEdit's own undo would drop the whole typed run "12a", not just "a".
TEST_F(NumberEntry, ChangeCheckPutsBackTheTextBeforeTheOffendingKey)
{
    // textEdited is emitted for changes through the edit, not for setText(), so the check runs on
    // typing alone.
    QObject::connect(&edit, &QLineEdit::textEdited, [this] { app::CheckEditDecimal(&edit, false); });
    Type(QStringLiteral("12"));
    EXPECT_TRUE(Messages().isEmpty());
    Type(QStringLiteral("a"));
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    // The caret has to come back with the text, or the ".5" typed next would land in the wrong
    // place.
    EXPECT_EQ(edit.cursorPosition(), 2);
    EXPECT_EQ(Messages(), QStringList{kDecimalMessage});

    // Typing goes on from there.
    Type(QStringLiteral(".5"));
    EXPECT_EQ(edit.text(), QStringLiteral("12.5"));
    // "12." and "12.5" both pass, so the count stays at the one message for "a".
    EXPECT_EQ(Messages().size(), 1);
}

TEST_F(NumberEntry, ChangeCheckRestoresInTheMiddleOfTheText)
{
    QObject::connect(&edit, &QLineEdit::textEdited, [this] { app::CheckEditInteger(&edit, false); });
    Type(QStringLiteral("1234"));
    // With the caret after "12" the point makes "12.34", which is no integer. The caret must
    // return to 2 and not to the end.
    edit.setCursorPosition(2);
    Type(QStringLiteral("."));
    EXPECT_EQ(edit.text(), QStringLiteral("1234"));
    EXPECT_EQ(edit.cursorPosition(), 2);
    EXPECT_EQ(Messages(), QStringList{kIntegerMessage});
}

// A text set by the program after some typing is what a bad change returns to.
TEST_F(NumberEntry, ProgramTextIsTheTextBeforeTheNextChange)
{
    QObject::connect(&edit, &QLineEdit::textEdited, [this] { app::CheckEditDecimal(&edit, false); });
    Type(QStringLiteral("5"));
    edit.setText(QStringLiteral("100"));
    // setText() emitted no textEdited, so the check never ran on "100". insert() does emit it; the
    // check now sees "100x" and must go back to "100", not to the "5" it saw last.
    edit.insert(QStringLiteral("x"));
    EXPECT_EQ(edit.text(), QStringLiteral("100"));
    EXPECT_EQ(Messages(), QStringList{kDecimalMessage});
}

// Before any check has seen the edit, the edit's own one-step undo is used.
TEST_F(NumberEntry, FirstCheckFallsBackToTheEditsUndo)
{
    edit.setText(QStringLiteral("7"));
    // setText() clears the undo history and insert() adds one step to it, so a single undo leads
    // from "7q" to "7".
    edit.insert(QStringLiteral("q"));
    EXPECT_FALSE(app::CheckEditDecimal(&edit, false));
    EXPECT_EQ(edit.text(), QStringLiteral("7"));
}

TEST_F(NumberEntry, ChangeChecksLetEmptyAndUnfinishedNumbersStand)
{
    struct Case {
        const char* text;
        NumberEntryKind kind;
        bool noMinus;
        bool passes;
    };
    // The rule under test is whether more typing could still make a number. A lone "-" passes when
    // a minus is allowed and fails under noMinus; "1.2." has a second point and cannot be mended;
    // "." is a start for a decimal but not for an integer.
    const Case cases[] = {
        {"", NumberEntryKind::Decimal, true, true},
        {"-", NumberEntryKind::Decimal, false, true},
        {"-.", NumberEntryKind::Decimal, false, true},
        {".", NumberEntryKind::Decimal, true, true},
        {"-", NumberEntryKind::Decimal, true, false},
        {"-2", NumberEntryKind::Decimal, true, false},
        {"1.2.", NumberEntryKind::Decimal, false, false},
        {"-", NumberEntryKind::Integer, false, true},
        {"-", NumberEntryKind::Integer, true, false},
        {".", NumberEntryKind::Integer, false, false},
        {"-12", NumberEntryKind::Integer, false, true},
        {"中", NumberEntryKind::Integer, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " noMinus=" << c.noMinus);
        QLineEdit field;
        field.setText(QString::fromUtf8(c.text));
        // The recorder outlives the row while the field does not, so it is emptied to make the
        // count below belong to this row.
        recorder.Clear();
        const bool passed = c.kind == NumberEntryKind::Decimal ? app::CheckEditDecimal(&field, c.noMinus)
                                                               : app::CheckEditInteger(&field, c.noMinus);
        EXPECT_EQ(passed, c.passes);
        EXPECT_EQ(recorder.Messages().size(), c.passes ? 0u : 1u);
        if (c.passes) {
            EXPECT_EQ(field.text(), QString::fromUtf8(c.text));
        }
    }
}

TEST_F(NumberEntry, LeavingAnEmptyFieldPutsZero)
{
    // An empty field is no error on leaving: it becomes "0", the check returns true and no message
    // is shown.
    EXPECT_TRUE(app::CheckEditDecimalOrZero(&edit, false));
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    edit.clear();
    EXPECT_TRUE(app::CheckEditIntegerOrZero(&edit, true));
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    EXPECT_TRUE(recorder.Messages().empty());
}

TEST_F(NumberEntry, ExitChecksRefuseWhatIsNoNumber)
{
    struct Case {
        const char* text;
        NumberEntryKind kind;
        bool noMinus;
        const char* after;  // no history: back through the edit's undo, else 0
    };
    // Stricter than the change checks: "-" and "." stand while typing but are refused here.
    // setText() leaves nothing to undo, so the refused rows end at "0".
    const Case cases[] = {
        {"12.5", NumberEntryKind::Decimal, true, "12.5"},
        {"-", NumberEntryKind::Decimal, false, "0"},
        {".", NumberEntryKind::Decimal, false, "0"},
        {"-3", NumberEntryKind::Decimal, true, "0"},
        {"1.5", NumberEntryKind::Integer, false, "0"},
        {"-7", NumberEntryKind::Integer, false, "-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " noMinus=" << c.noMinus);
        QLineEdit field;
        field.setText(QString::fromUtf8(c.text));
        recorder.Clear();
        // A row is expected to pass exactly when its text survives unchanged: "-7" stays "-7",
        // while "1.5" as an integer becomes "0".
        const bool complete = QByteArray(c.text) == c.after;
        const bool passed = c.kind == NumberEntryKind::Decimal ? app::CheckEditDecimalOrZero(&field, c.noMinus)
                                                               : app::CheckEditIntegerOrZero(&field, c.noMinus);
        EXPECT_EQ(passed, complete);
        EXPECT_EQ(field.text(), QString::fromUtf8(c.after));
        // ASSERT, because element 0 is read next and must exist.
        ASSERT_EQ(recorder.Messages().size(), complete ? 0u : 1u);
        if (!complete) {
            EXPECT_EQ(recorder.Messages()[0].text,
                      c.kind == NumberEntryKind::Decimal ? kDecimalMessage : kIntegerMessage);
        }
    }
}

TEST_F(NumberEntry, WatchedFieldSwallowsKeysThatCannotBelong)
{
    app::WatchNumberEntry(&edit, NumberEntryKind::Decimal);
    // Key by key: "1", "a" swallowed, "1.", "1.2", the second point swallowed, "x" swallowed,
    // "1.25". Nothing wrong reaches the edit, hence no message.
    Type(QStringLiteral("1a.2.x5"));
    EXPECT_EQ(edit.text(), QStringLiteral("1.25"));
    EXPECT_TRUE(recorder.Messages().empty());

    // Backspace, Delete and cursor keys reach the edit.
    Press(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(edit.text(), QStringLiteral("1.2"));
    Press(Qt::Key_Home);
    // The key carries the character U+007F, which is neither digit, point nor minus and must still
    // get through.
    Press(Qt::Key_Delete, QStringLiteral("\x7f"));
    EXPECT_EQ(edit.text(), QStringLiteral(".2"));
    EXPECT_TRUE(recorder.Messages().empty());
}

TEST_F(NumberEntry, WatchedFieldChecksWhatPassesTheKeyFilter)
{
    app::WatchNumberEntry(&edit, NumberEntryKind::Decimal);
    Type(QStringLiteral("12-"));  // '-' passes the filter anywhere
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    EXPECT_EQ(Messages(), QStringList{kDecimalMessage});
}

TEST_F(NumberEntry, WatchedFieldWithoutMinus)
{
    app::WatchNumberEntry(&edit, NumberEntryKind::Integer, true);
    Type(QStringLiteral("-"));
    EXPECT_EQ(edit.text(), QString());
    // The point also gets past the key filter in an integer field; the change check takes it out
    // and warns.
    Type(QStringLiteral("4."));
    EXPECT_EQ(edit.text(), QStringLiteral("4"));
    // The extra parentheses keep the preprocessor from splitting the braced list at its comma into
    // two macro arguments.
    EXPECT_EQ(Messages(), (QStringList{kIntegerMessage, kIntegerMessage}));
}

TEST_F(NumberEntry, WatchedFieldMendsItsTextWhenLeft)
{
    edit.setText(QStringLiteral("12"));
    app::WatchNumberEntry(&edit, NumberEntryKind::Decimal);
    // With all selected, the "-" replaces "12", so the text to return to is the one before that
    // key.
    edit.selectAll();
    Type(QStringLiteral("-"));
    EXPECT_EQ(edit.text(), QStringLiteral("-"));  // may still become a number
    EXPECT_TRUE(recorder.Messages().empty());
    // Return makes QLineEdit emit editingFinished just as losing the focus does, so no second
    // widget is needed to leave the field.
    Press(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(edit.text(), QStringLiteral("12"));
    EXPECT_EQ(Messages(), QStringList{kDecimalMessage});

    edit.selectAll();
    Press(Qt::Key_Backspace, QStringLiteral("\b"));
    EXPECT_EQ(edit.text(), QString());
    // An emptied field gets "0" rather than the former "12", and without a second message.
    Press(Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(edit.text(), QStringLiteral("0"));
    EXPECT_EQ(Messages().size(), 1);
}

TEST_F(NumberEntry, WatchingAgainReplacesTheWatcher)
{
    app::WatchNumberEntry(&edit, NumberEntryKind::Decimal);
    app::WatchNumberEntry(&edit, NumberEntryKind::Integer);
    // insert() sends no key event and so goes past the key filter. A lone "." would stand in a
    // decimal field; a first watcher still at work would show as a wrong text or a second message.
    edit.insert(QStringLiteral("."));
    EXPECT_EQ(edit.text(), QString());
    EXPECT_EQ(Messages(), QStringList{kIntegerMessage});  // once, and as an integer field
}

TEST_F(NumberEntry, ShortcutsAreNotFiltered)
{
    edit.setText(QStringLiteral("12"));
    app::WatchNumberEntry(&edit, NumberEntryKind::Decimal);
    edit.selectAll();
    Press(Qt::Key_X, QStringLiteral("\x18"), Qt::ControlModifier);  // cut
    EXPECT_EQ(edit.text(), QString());
}

TEST_F(NumberEntry, FilterNumberKeyCases)
{
    struct Case {
        const char* text;
        int selectionStart, selectionLength;
        QChar key;
        bool passes;
    };
    // The selected part counts as gone. In "1.5", start 1 and length 2 take out ".5", so a new
    // point fits; start 2 and length 1 take out just "5", and the old point is in the way.
    const Case cases[] = {
        {"1.5", 0, 0, u'.', false},   // a second point
        {"1.5", 0, 3, u'.', true},    // the point is replaced with the selection
        {"1.5", 1, 2, u'.', true},
        {"1.5", 2, 1, u'.', false},
        {"12", 0, 0, u'.', true},
        {"12", 0, 0, u'-', true},     // a minus anywhere
        {"-1", 0, 0, u'-', true},
        {"", 0, 0, QChar(8), true},   // backspace
        {"", 0, 0, u'7', true},
        {"", 0, 0, u'x', false},
        {"1", 0, 0, u'中', false},
        {"1", 0, 0, u' ', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " key " << int(c.key.unicode()));
        QLineEdit field;
        field.setText(QString::fromUtf8(c.text));
        // Without a selection the caret stays at the end, where setText() leaves it, and
        // selectionStart is not used.
        if (c.selectionLength > 0)
            field.setSelection(c.selectionStart, c.selectionLength);
        QChar key = c.key;
        app::FilterNumberKey(&field, key);
        // The filter answers through its reference argument: a refused key comes back as QChar(0),
        // an accepted one unchanged.
        EXPECT_EQ(key, c.passes ? c.key : QChar(0));
    }
}

}  // namespace
