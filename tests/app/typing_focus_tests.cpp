// A dialog opened for typing takes the keys at once: its field has the focus
// and its shown text is all selected, so what is typed replaces it. The keys
// go to whatever widget has the focus, as a user's keys do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <map>
#include <memory>
#include <set>
#include <numbers>
#include <string>

#include "app/dialogs/block_name_dialog.h"
#include "app/dialogs/move_dialog.h"
#include "app/dialogs/property_dialog.h"
#include "app/dialogs/rotate_dialog.h"
#include "app/dialogs/scale_dialog.h"
#include "app/command_table.h"
#include "app/symbol_properties_flow.h"
#include "app/symbol_properties_marks.h"
#include "dialog_test_support.h"
#include "entity/entity_factory.h"
#include "entity/line.h"
#include "entity/multiline_text.h"
#include "entity/slanted_text.h"
#include "platform/user_messages.h"
#include "symbols/entities/axis_line.h"
#include "symbols/entities/elevation_line.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/entities/lettered_line.h"
#include "test_support.h"

using namespace dialogtest;

namespace {

// The name of the focused widget, or "(none)".
std::string FocusName()
{
    QWidget* focus = QApplication::focusWidget();
    return focus ? focus->objectName().toStdString() : std::string("(none)");
}

void TypeIntoFocus(const QString& keys)
{
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClicks(focus, keys);
}

// An entity that carries a text, the field its dialog opens on and how to
// read the text back.
struct TextBearer {
    const char* name;
    std::function<std::unique_ptr<CEntity>()> make;
    const char* field;
    std::function<QString(const CEntity&)> text;
};

void PrintTo(const TextBearer& t, std::ostream* os)
{
    *os << t.name;
}

QString Lines(const CEntity& e)
{
    return dynamic_cast<const CMText&>(e).GetLines().join(u'|');
}

const TextBearer kBearers[] = {
    {"multiline",
     [] {
         return std::make_unique<CMText>(CRectangle(TPosition2D(0, 0), TPosition2D(40, -10)),
                                         QStringList{QStringLiteral("文本")}, testsupport::SongFont12());
     },
     "memomtext", &Lines},
    {"slanted",
     [] {
         auto text = std::make_unique<CRText>();
         text->SetText(QStringLiteral("斜文字"));
         return text;
     },
     "memomtext", [](const CEntity& e) { return dynamic_cast<const CRText&>(e).GetText(); }},
    {"flowbox",
     [] {
         return std::make_unique<CFlowChart>(CRectangle(TPosition2D(0, 0), TPosition2D(40, -20)), 0,
                                             QStringList{QStringLiteral("文本")}, testsupport::SongFont12());
     },
     "memomtext", &Lines},
    {"lettered", [] { return std::make_unique<CZBreakLine>(std::vector<TPosition2D>{{0, 0}, {40, 0}}); },
     "zbreaklinetext", [](const CEntity& e) { return dynamic_cast<const CZBreakLine&>(e).GetText(); }},
    {"axis",
     [] {
         auto axis = std::make_unique<CZhouXian>(TPosition2D(0, 0), TPosition2D(100, 0));
         axis->SetText(QStringLiteral("A"));
         return axis;
     },
     "edtZhouXianBianhao", [](const CEntity& e) { return dynamic_cast<const CZhouXian&>(e).GetText().trimmed(); }},
    {"elevation", [] { return std::make_unique<CBiaoGaoLine>(TPosition2D(0, 0), TPosition2D(30, 0)); },
     "edtBiaoGaoLineText", [](const CEntity& e) { return dynamic_cast<const CBiaoGaoLine&>(e).GetText().trimmed(); }},
};

class TypingIntoProperties : public testing::TestWithParam<TextBearer> {
protected:
    void SetUp() override
    {
        app::RegisterFlowChartProperties();
        app::RegisterMarkProperties();
    }
};

TEST_P(TypingIntoProperties, KeysTypedOnOpeningReplaceTheText)
{
    const TextBearer& t = GetParam();
    auto entity = t.make();
    const QString before = t.text(*entity);
    ASSERT_FALSE(before.isEmpty());
    {
        Tshuxingfm dialog({entity.get()});
        ShowActive(&dialog);
        EXPECT_EQ(FocusName(), t.field);
        TypeIntoFocus(QStringLiteral("Start"));
        QTest::mouseClick(dialog.okbut(), Qt::LeftButton);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_EQ(t.text(*entity).toStdString(), "Start") << "was " << before.toStdString();
}

INSTANTIATE_TEST_SUITE_P(TextBearers, TypingIntoProperties, testing::ValuesIn(kBearers),
                         [](const testing::TestParamInfo<TextBearer>& info) { return info.param.name; });

// Enter in the memo breaks a line, but one at the end (pressed before 确定)
// adds no empty line under the text; Tab moves on and leaves the text alone.
TEST(TypingIntoProperties, EnterAndTabInTheTextMemo)
{
    struct Case {
        const char* keys;
        QStringList lines;
        bool memoKeepsFocus;
    };
    app::RegisterFlowChartProperties();
    const Case cases[] = {
        {"Start\n", {"Start"}, true},
        {"Start\n\n", {"Start", ""}, true},
        {"\nStart", {"", "Start"}, true},
        {"a\nb\n", {"a", "b"}, true},
        {"\n", {""}, true},
        {"Start\t", {"Start"}, false},
        {"a\nb\t", {"a", "b"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromLatin1(c.keys).replace(u'\n', u'|').replace(u'\t', u'>').toStdString());
        CFlowChart box(CRectangle(TPosition2D(0, 0), TPosition2D(40, -20)), 0, QStringList{QStringLiteral("文本")},
                       testsupport::SongFont12());
        Tshuxingfm dialog({&box});
        ShowActive(&dialog);
        ASSERT_EQ(FocusName(), "memomtext");
        TypeKeys(QString::fromLatin1(c.keys));
        EXPECT_EQ(FocusName() == "memomtext", c.memoKeepsFocus) << FocusName();
        EXPECT_TRUE(dialog.isVisible());
        QTest::mouseClick(dialog.okbut(), Qt::LeftButton);
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(box.lines, c.lines) << box.lines.join(u'|').toStdString();
    }

    // The slanted text's one line alike.
    CRText slanted;
    {
        Tshuxingfm dialog({&slanted});
        ShowActive(&dialog);
        TypeKeys(QStringLiteral("Slant\n"));
        QTest::mouseClick(dialog.okbut(), Qt::LeftButton);
    }
    EXPECT_EQ(slanted.GetText().toStdString(), "Slant");

    // A stored empty last line is the text's own: kept while the memo is
    // not edited.
    CMText stored(CRectangle(TPosition2D(0, 0), TPosition2D(40, -10)), {QStringLiteral("Start"), QString()},
                  testsupport::SongFont12());
    {
        Tshuxingfm dialog({&stored});
        ShowActive(&dialog);
        dialog.findChild<QRadioButton*>(QStringLiteral("rgpposition2"))->click();
        QTest::mouseClick(dialog.okbut(), Qt::LeftButton);
    }
    EXPECT_EQ(stored.GetAlignment(), 2);
    EXPECT_EQ(stored.GetLines(), (QStringList{QStringLiteral("Start"), QString()}));
}

// A text's lines shown in the memo and read back after an edit elsewhere in
// it are the lines it had: an empty last line of its own (typed with two
// Enters) is not taken for the closing line break and lost.
TEST(TypingIntoProperties, AnEditedMemoKeepsTheLinesTheEditDidNotTouch)
{
    struct Case {
        QStringList stored;
        QStringList afterX;  // "X" typed at the end of the first line
    };
    const Case cases[] = {
        {{"Start", ""}, {"StartX", ""}},
        {{"a", "", ""}, {"aX", "", ""}},
        {{"", "Start"}, {"X", "Start"}},
        {{""}, {"X"}},
        {{"a", "b"}, {"aX", "b"}},
    };
    // End of the first line; an edit that the caller then undoes or keeps.
    const auto editFirstLine = [](QPlainTextEdit* memo, bool undo) {
        QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(memo, Qt::Key_End);
        QTest::keyClicks(memo, QStringLiteral("X"));
        if (undo)
            QTest::keyClick(memo, Qt::Key_Backspace);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.join(u'|').toStdString());
        for (const bool undo : {true, false}) {
            CMText text(CRectangle(TPosition2D(0, 0), TPosition2D(40, -10)), c.stored, testsupport::SongFont12());
            Tshuxingfm dialog({&text});
            ShowActive(&dialog);
            editFirstLine(dialog.findChild<QPlainTextEdit*>(QStringLiteral("memomtext")), undo);
            QTest::mouseClick(dialog.okbut(), Qt::LeftButton);
            EXPECT_EQ(text.GetLines(), undo ? c.stored : c.afterX) << text.GetLines().join(u'|').toStdString();
        }
    }

    // The slanted text's whole text alike.
    for (const QString& stored : {QStringLiteral("A\n"), QStringLiteral("A\n\n"), QStringLiteral("A")}) {
        CRText slanted;
        slanted.SetText(stored);
        Tshuxingfm dialog({&slanted});
        ShowActive(&dialog);
        editFirstLine(dialog.findChild<QPlainTextEdit*>(QStringLiteral("memomtext")), false);
        QTest::mouseClick(dialog.okbut(), Qt::LeftButton);
        EXPECT_EQ(slanted.GetText(), QStringLiteral("AX") + stored.mid(1));
    }
}

TEST(TypingIntoProperties, TabFromTheTabBarEntersThePageBeforeTheButtons)
{
    CMText text(CRectangle(TPosition2D(0, 0), TPosition2D(40, -10)), {QStringLiteral("文本")}, testsupport::SongFont12());
    Tshuxingfm dialog({&text});
    ShowActive(&dialog);
    ASSERT_EQ(FocusName(), "memomtext");
    // Back-tab from the memo reaches the tab bar, Tab from there comes back
    // into the page; the buttons follow the page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(FocusName(), "qt_tabwidget_tabbar");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(FocusName(), "memomtext");
    dialog.okbut()->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_TRUE(dialog.Sheet(PageText)->isAncestorOf(QApplication::focusWidget())) << FocusName();
}

// Every tab that opens as the active page and has a field to type into
// opens with its first such field focused and its shown text all selected,
// so a typed digit replaces it. A tab registered later must join the table.
TEST(TypingIntoProperties, EveryActiveTabOpensOnItsFirstTypingField)
{
    RegisterAppCommands();
    const std::map<int, std::string> first = {
        {EtZBreakLine, "zbreaklinetext"},      {EtMText, "memomtext"},
        {EtRText, "memomtext"},                {EtFlowChart, "memomtext"},
        {EtLiang, "edtLbWidth"},               {EtGangjin, "edtGangjinLength"},
        {EtCircleGangjin, "edtGangjinRadius"}, {EtRectangleGangjin, "edtRectWgLength"},
        {EtLGangjin, "edtLGangjinLength"},     {EtZhouXian, "edtZhouXianBianhao"},
        {EtBiaoGaoLine, "edtBiaoGaoLineText"}, {EtTielu, "edtTieluWidth"},
        {EtArrowDBLine, "edtArrowdblineangle"}, {EtFlowLine, "edtArrowdblineangle"},
    };
    std::set<int> seen;
    for (int code = EtLine; code <= EtFlowLine; ++code) {
        const TPropertyTabProvider* tab = FindPropertyTab(code);
        // A provider without a builder (a test's, put back empty) shows no tab.
        if (!tab || !tab->activate || !tab->build)
            continue;
        SCOPED_TRACE(code);
        seen.insert(code);
        ASSERT_TRUE(first.count(code)) << "an active tab without its typing field in the table";
        std::unique_ptr<CEntity> entity = CreateEntityByType(code);
        ASSERT_NE(entity, nullptr);
        Tshuxingfm dialog({entity.get()});
        ShowActive(&dialog);
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), tab->page);
        EXPECT_EQ(FocusName(), first.at(code));
        QWidget* focus = QApplication::focusWidget();
        if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
            EXPECT_EQ(edit->selectedText(), edit->text());
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(focus)) {
            EXPECT_EQ(memo->textCursor().selectedText().replace(QChar::ParagraphSeparator, u'\n'),
                      memo->toPlainText());
        }
        TypeIntoFocus(QStringLiteral("7"));
        if (auto* edit = qobject_cast<QLineEdit*>(focus)) {
            EXPECT_EQ(edit->text().toStdString(), "7");
        } else if (auto* memo = qobject_cast<QPlainTextEdit*>(focus)) {
            EXPECT_EQ(memo->toPlainText().toStdString(), "7");
        }
        dialog.close();
    }
    EXPECT_EQ(seen.size(), first.size());
}

// A dialog with nothing on a text sheet keeps its general sheet current and
// leaves the focus where it was; the text only steals it on its own page.
TEST(TypingIntoProperties, ALineOpensWithoutATypingField)
{
    CLine line(TPosition2D(0, 0), TPosition2D(10, 0));
    Tshuxingfm dialog({&line});
    ShowActive(&dialog);
    EXPECT_EQ(dialog.pageshuxing()->currentIndex(), PageGeneral);
    EXPECT_FALSE(qobject_cast<QPlainTextEdit*>(QApplication::focusWidget()));
}

// The parameter dialogs: the first field has the focus with its shown value
// selected, so the typed value replaces it instead of following it.
TEST(TypingIntoParameterDialogs, TheTypedValueReplacesTheShownOne)
{
    platform::MessageRecorder messages(platform::MessageResult::Ok);
    {
        TPosition2D offset(0, 0);
        int count = 0;
        Tmovefm dialog(&offset, &count);
        ShowActive(&dialog);
        EXPECT_EQ(FocusName(), "edtX");
        TypeIntoFocus(QStringLiteral("-7"));
        EXPECT_EQ(dialog.edtX()->text().toStdString(), "-7");
        QTest::mouseClick(dialog.okbut(), Qt::LeftButton);
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_DOUBLE_EQ(offset.x, -7.0);
    }
    {
        double angle = 0;
        int count = 0;
        TfmRotateSet dialog(&angle, &count);
        ShowActive(&dialog);
        EXPECT_EQ(FocusName(), "edtAngle");
        TypeIntoFocus(QStringLiteral("-90"));
        EXPECT_EQ(dialog.edtAngle()->text().toStdString(), "-90");
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(angle, -std::numbers::pi / 2);
    }
    {
        double x = 1;
        double y = 1;
        TfmZoomOutSet dialog(&x, &y);
        ShowActive(&dialog);
        EXPECT_EQ(FocusName(), "edtBili_x");
        TypeIntoFocus(QStringLiteral("2"));
        EXPECT_EQ(dialog.edtBili_x()->text().toStdString(), "2");
        QTest::mouseClick(dialog.btnOk(), Qt::LeftButton);
        EXPECT_DOUBLE_EQ(x, 2.0);
        EXPECT_DOUBLE_EQ(y, 2.0);
    }
    {
        CLine block(TPosition2D(0, 0), TPosition2D(10, 0));
        block.SetName(QStringLiteral("旧名"));
        Tfmedittuku dialog(nullptr, &block);
        ShowActive(&dialog);
        EXPECT_EQ(FocusName(), "edtzuhename");
        TypeIntoFocus(QStringLiteral("Pump"));
        QTest::mouseClick(dialog.btnok(), Qt::LeftButton);
        EXPECT_EQ(block.name.toStdString(), "Pump");
    }
    EXPECT_TRUE(Texts(messages).isEmpty()) << Texts(messages).join(u' ').toStdString();
}

}  // namespace
