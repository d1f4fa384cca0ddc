/*
 * Puts three kinds of line mark through the same checks on their property dialog tabs, driven by a
 * table of factories, widget names and accessor functions. A test makes a mark, opens a Tshuxingfm
 * on its raw pointer, works the widgets found by object name, and reads the mark itself to see
 * what was stored. The test owns the marks, so they are declared before the dialog and outlive it.
 * The mark pages must be registered before a dialog is built; the fixture does it for the
 * table-driven tests, and the single plain test does it for itself.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include <functional>
#include <memory>

#include "app/dialogs/font_dialog.h"
#include "app/dialogs/modal_runner.h"
#include "app/dialogs/property_dialog.h"
#include "app/symbol_properties_marks.h"
#include "dialog_test_support.h"
#include "entity/entity_factory.h"
#include "symbols/entities/axis_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/lettered_line.h"

using namespace dialogtest;

namespace {

// One mark tab: its page, its fields, what they show of a new mark, and
// what typing into them stores.
struct MarkTab {
    const char* name;
    // Gives a new mark on each call, so a test can change its mark without affecting another test
    // or row.
    std::function<std::unique_ptr<CEntity>()> make;
    int page;
    const char* textField;
    const char* numberField;
    const char* fontButton;
    QString shownText;
    QString shownNumber;
    QString typedNumber;
    std::function<double(const CEntity&)> stored;  // the member the number goes to
    // Kept apart from typedNumber because a tab may convert: on the axis row "10" is typed and 5.0
    // is stored.
    double storedNumber;
    std::function<QString(const CEntity&)> text;
    // Refers into the mark's label, so the tests call it again after OK instead of holding on to
    // an earlier reference.
    std::function<const platform::FontValue&(const CEntity&)> font;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name for the parameter,
// where it would otherwise dump the struct's bytes.
void PrintTo(const MarkTab& t, std::ostream* os)
{
    *os << t.name;
}

// The accessors cast to a reference, so a row whose factory and accessors disagree throws
// std::bad_cast instead of reading a wrong object. The font lambdas need their explicit return
// type: without it they would return a copy, and the std::function would hand out a reference to a
// temporary.
const MarkTab kTabs[] = {
    {"lettered", [] { return std::make_unique<CZBreakLine>(std::vector<TPosition2D>{{0, 0}, {40, 0}}); },
     PageZBreakLine, "zbreaklinetext", "Editinterval", "zbreaklinefontbut", QStringLiteral("字线"),
     QStringLiteral("15"), QStringLiteral("22.5"),
     [](const CEntity& e) { return dynamic_cast<const CZBreakLine&>(e).labelSpacing; }, 22.5,
     [](const CEntity& e) { return dynamic_cast<const CZBreakLine&>(e).GetText(); },
     [](const CEntity& e) -> const platform::FontValue& { return *dynamic_cast<const CZBreakLine&>(e).label.font; }},
    // The diameter is shown; half of what is typed is stored.
    {"axis", [] { return std::make_unique<CZhouXian>(TPosition2D(0, 0), TPosition2D(100, 0)); }, PageZhouXian,
     "edtZhouXianBianhao", "edtZhouXianCircle", "btnZhouXianFont", QString(), QStringLiteral("8"),
     QStringLiteral("10"), [](const CEntity& e) { return dynamic_cast<const CZhouXian&>(e).circleRadius; }, 5.0,
     [](const CEntity& e) { return dynamic_cast<const CZhouXian&>(e).GetText(); },
     [](const CEntity& e) -> const platform::FontValue& { return *dynamic_cast<const CZhouXian&>(e).label.font; }},
    {"elevation", [] { return std::make_unique<CBiaoGaoLine>(TPosition2D(0, 0), TPosition2D(30, 0)); },
     PageBiaoGaoLine, "edtBiaoGaoLineText", "edtBiaoGaoLineHeight", "btnBiaoGaofont", QStringLiteral("±"),
     QStringLiteral("3"), QStringLiteral("-4.5"),
     [](const CEntity& e) { return dynamic_cast<const CBiaoGaoLine&>(e).triangleHeight; }, -4.5,
     [](const CEntity& e) { return dynamic_cast<const CBiaoGaoLine&>(e).GetText(); },
     [](const CEntity& e) -> const platform::FontValue& { return *dynamic_cast<const CBiaoGaoLine&>(e).label.font; }},
};

class MarkPropertyTab : public testing::TestWithParam<MarkTab> {
protected:
    // Runs before each test of each row, so the registration has to bear being repeated within one
    // process.
    void SetUp() override { app::RegisterMarkProperties(); }
};

// Searches the whole widget tree under the dialog. The result is null when no line edit has that
// name, which the first test asserts against before using the fields.
QLineEdit* Edit(QWidget* dialog, const char* name)
{
    return dialog->findChild<QLineEdit*>(QLatin1String(name));
}

TEST_P(MarkPropertyTab, ShowsOnItsActivePage)
{
    const MarkTab& t = GetParam();
    auto mark = t.make();
    Tshuxingfm dialog({mark.get()});
    EXPECT_EQ(dialog.pageshuxing()->currentIndex(), t.page);
    EXPECT_TRUE(dialog.pageshuxing()->isTabVisible(t.page));
    ASSERT_TRUE(Edit(&dialog, t.textField));
    // ASSERT, not EXPECT, because the lines below dereference both fields.
    ASSERT_TRUE(Edit(&dialog, t.numberField));
    EXPECT_EQ(Edit(&dialog, t.textField)->text(), t.shownText);
    EXPECT_EQ(Edit(&dialog, t.numberField)->text(), t.shownNumber);
    // The text is shown in the label's font.
    EXPECT_EQ(Edit(&dialog, t.textField)->font().family(), QFont(t.font(*mark).name).family());
    EXPECT_TRUE(dialog.findChild<QPushButton*>(QLatin1String(t.fontButton)));
}

// The typed number is compared with storedNumber, not with what was typed, so the conversion on
// the way to the member is covered too.
TEST_P(MarkPropertyTab, OkWritesTheTypedFields)
{
    const MarkTab& t = GetParam();
    auto mark = t.make();
    Tshuxingfm dialog({mark.get()});
    TypeInto(Edit(&dialog, t.textField), QStringLiteral("Cable-A"));
    TypeInto(Edit(&dialog, t.numberField), t.typedNumber);
    // The dialog is never run modally here. The click calls the OK handler directly, and the
    // outcome can be read from result() as soon as it returns.
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(t.text(*mark), QStringLiteral("Cable-A"));
    EXPECT_DOUBLE_EQ(t.stored(*mark), t.storedNumber);
}

TEST_P(MarkPropertyTab, FontDialogStartsFromTheFieldAndItsChoiceReachesTheLabel)
{
    const MarkTab& t = GetParam();
    auto mark = t.make();
    Tshuxingfm dialog({mark.get()});
    const int labelSize = t.font(*mark).Size();
    int primed = 0;
    {
        // Takes the place of the nested modal loop: the lambda receives the font dialog, sets it
        // up as a user would, and its return value stands for how the dialog was closed. The
        // enclosing braces take the runner away again once the button has been clicked.
        app::ScopedModalRunner runner([&](QDialog& sub) {
            auto* fonts = dynamic_cast<TFontColorDialog*>(&sub);
            EXPECT_NE(fonts, nullptr);
            // An ASSERT cannot be used in a lambda that returns a value, so the null case is
            // reported by EXPECT and then left by hand.
            if (!fonts)
                return int(QDialog::Rejected);
            EXPECT_EQ(fonts->objectName(), QStringLiteral("fontdlg"));
            primed = fonts->FontPanel()->currentFont().pointSize();
            QFont chosen = fonts->FontPanel()->currentFont();
            chosen.setPointSize(26);
            fonts->FontPanel()->setCurrentFont(chosen);
            fonts->ColorList()->setCurrentIndex(fonts->ColorList()->findText(QStringLiteral("红色")));
            return int(QDialog::Accepted);
        });
        dialog.findChild<QPushButton*>(QLatin1String(t.fontButton))->click();
    }
    // primed stays 0 if the runner was never called, so this also shows that the button opened the
    // font dialog.
    EXPECT_EQ(primed, labelSize);
    EXPECT_EQ(Edit(&dialog, t.textField)->font().pointSize(), 26);
    EXPECT_EQ(Edit(&dialog, t.textField)->palette().color(QPalette::Text), QColor(Qt::red));
    const QString before = t.text(*mark);
    dialog.okbut()->click();
    EXPECT_EQ(t.font(*mark).Size(), 26);
    // TColor keeps red in its lowest byte, so 0x0000FF is the same red that the field's palette
    // showed as Qt::red.
    EXPECT_EQ(t.font(*mark).color, platform::TColor(0x0000FF));
    EXPECT_EQ(t.text(*mark), before);  // the text field was not touched
}

TEST_P(MarkPropertyTab, ANonNumberIsRefusedAndNothingIsWritten)
{
    const MarkTab& t = GetParam();
    auto mark = t.make();
    const double kept = t.stored(*mark);
    Tshuxingfm dialog({mark.get()});
    // This entry is valid by itself. It shows that one refused field keeps the others from being
    // written as well.
    TypeInto(Edit(&dialog, t.textField), QStringLiteral("X"));
    TypeInto(Edit(&dialog, t.numberField), QStringLiteral("1.2.3"));
    platform::MessageRecorder recorder;
    // Leaves the mark's tab first, so that the later check of the current page proves the refusal
    // brought it back.
    dialog.pageshuxing()->setCurrentIndex(0);
    dialog.okbut()->click();
    EXPECT_EQ(Texts(recorder), QStringList{kNumber});
    EXPECT_EQ(dialog.pageshuxing()->currentIndex(), t.page);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_DOUBLE_EQ(t.stored(*mark), kept);
    EXPECT_NE(t.text(*mark), QStringLiteral("X"));
}

TEST_P(MarkPropertyTab, SeveralMarksTakeOnlyTheEditedField)
{
    const MarkTab& t = GetParam();
    auto first = t.make();
    auto second = t.make();
    // A second mark with its own number and text.
    {
        // Gives the second mark values that differ from the first. The inner dialog is gone before
        // the shared one opens.
        Tshuxingfm set({second.get()});
        TypeInto(Edit(&set, t.textField), QStringLiteral("B"));
        TypeInto(Edit(&set, t.numberField), QStringLiteral("7"));
        set.okbut()->click();
    }
    // Read back from the mark because the member need not equal the typed 7: the axis row halves
    // it to 3.5.
    const double secondNumber = t.stored(*second);
    Tshuxingfm dialog({first.get(), second.get()});
    TypeInto(Edit(&dialog, t.textField), QStringLiteral("S"));
    dialog.okbut()->click();
    EXPECT_EQ(t.text(*first), QStringLiteral("S"));
    EXPECT_EQ(t.text(*second), QStringLiteral("S"));
    // The number field was not edited, so the second mark must keep its own number and not receive
    // the first one's.
    EXPECT_DOUBLE_EQ(t.stored(*second), secondNumber);
}

// Names the instances by row, such as Marks/MarkPropertyTab.OkWritesTheTypedFields/axis. The row
// names must therefore be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Marks, MarkPropertyTab, testing::ValuesIn(kTabs),
                         [](const testing::TestParamInfo<MarkTab>& i) { return std::string(i.param.name); });

TEST(MarkPropertyTabs, ElevationTabCarriesItsHint)
{
    app::RegisterMarkProperties();
    CBiaoGaoLine mark({0, 0}, {30, 0});
    Tshuxingfm dialog({&mark});
    QStringList texts;
    // Gathers the captions of this one page, so a label with the same text on another tab would
    // not satisfy the checks.
    for (QLabel* label : dialog.Sheet(PageBiaoGaoLine)->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("提示：设置三角高度的正、负值可调整三角的方向")));
    EXPECT_TRUE(texts.contains(QStringLiteral("三角高度：")));
}

}  // namespace
