// A dialog opened for typing takes the keys at once: its field has the focus
// and its shown text is all selected, so what is typed replaces it. The keys
// go to whatever widget has the focus, as a user's keys do.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <memory>
#include <numbers>
#include <string>

#include "app/dialogs/block_name_dialog.h"
#include "app/dialogs/move_dialog.h"
#include "app/dialogs/property_dialog.h"
#include "app/dialogs/rotate_dialog.h"
#include "app/dialogs/scale_dialog.h"
#include "app/symbol_properties_flow.h"
#include "app/symbol_properties_marks.h"
#include "dialog_test_support.h"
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
