/*
 * Drives the property dialog on flow chart entities and checks both what it shows and what OK
 * writes back. Each test first registers the flow chart's property providers, then builds the
 * dialog on an entity it owns itself, and reads that entity after the dialog is gone. The provider
 * registry is shared between tests, so the one that swaps in its own sheet has to put the earlier
 * provider back.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QRadioButton>

#include "app/dialogs/property_dialog.h"
#include "app/symbol_properties_flow.h"
#include "dialog_test_support.h"
#include "entity/entity_factory.h"
#include "symbols/entities/flow_chart.h"
#include "symbols/entities/flow_line.h"

using namespace dialogtest;

namespace {

TEST(FlowChartProperties, WidthHeightAndTextOfABox)
{
    app::RegisterFlowChartProperties();
    platform::FontValue font;
    font.name = QStringLiteral("宋体");
    font.SetSize(12);
    // The second corner lies below the first at y -5, yet the dialog shows the height as a
    // positive 5.00.
    CFlowChart box(CRectangle(TPosition2D(0, 0), TPosition2D(10, -5)), 2, {QStringLiteral("开始")}, font);
    {
        Tshuxingfm dialog({&box});
        ASSERT_FALSE(dialog.lblength()->isHidden());
        EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("宽："));
        EXPECT_EQ(dialog.lbwidth()->text(), QStringLiteral("高："));
        EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("10.00"));
        EXPECT_EQ(dialog.editwidth()->text(), QStringLiteral("5.00"));
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), PageText);
        auto* memo = dialog.findChild<QPlainTextEdit*>(QStringLiteral("memomtext"));
        ASSERT_TRUE(memo);
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("开始"));
        // Centred by default.
        EXPECT_TRUE(dialog.findChild<QRadioButton*>(QStringLiteral("rgpposition1"))->isChecked());
        TypeInto(dialog.editlength(), QStringLiteral("30"));
        TypeInto(dialog.editwidth(), QStringLiteral("12"));
        memo->setPlainText(QStringLiteral("是否\n结束"));
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
    }
    EXPECT_NEAR(box.Width(), 30, 1e-9);
    EXPECT_NEAR(box.Height(), 12, 1e-9);
    EXPECT_EQ(box.p1, TPosition2D(0, 0));
    EXPECT_NEAR(box.p2.x, 30, 1e-9);
    // The first corner stays fixed and the second moves: width 30 and height 12 put it at (30,
    // -12), keeping the downward direction.
    EXPECT_NEAR(box.p2.y, -12, 1e-9);
    // Each line break in the memo starts a new entry in the list.
    EXPECT_EQ(box.lines, (QStringList{QStringLiteral("是否"), QStringLiteral("结束")}));
    EXPECT_EQ(box.shapeKind, 2);
    EXPECT_EQ(box.verticalMode, 1);
}

// A stand-in sheet that records what it was shown and writes the width.
class TWidthTab : public TPropertyTab {
public:
    // The counter belongs to the test and must outlive the sheet.
    explicit TWidthTab(int* shown) : shown_(shown) {}
    void Show(const CEntity&) override { ++*shown_; }
    void Apply(CEntity& entity) const override
    {
        if (auto* arrow = dynamic_cast<CArrowDBLine*>(&entity))
            arrow->width = 4.0;
    }

private:
    int* shown_;
};

TEST(FlowChartProperties, TheConnectorShowsTheArrowSheet)
{
    app::RegisterFlowChartProperties();
    const TPropertyTabProvider* registered = FindPropertyTab(EtArrowDBLine);
    // Copied by value, since registering the replacement may overwrite the entry the pointer
    // refers to.
    const TPropertyTabProvider previous = registered ? *registered : TPropertyTabProvider{};
    int shown = 0;
    TPropertyTabProvider stand;
    stand.page = PageArrowDBLine;
    // Captures a local by reference, so this provider must not stay registered after the test
    // ends.
    stand.build = [&shown](QWidget*, Tshuxingfm&) { return std::unique_ptr<TPropertyTab>(new TWidthTab(&shown)); };
    RegisterPropertyTab(EtArrowDBLine, stand);

    CFlowLine line(std::vector<TPosition2D>{{0, 0}, {10, 0}});
    {
        Tshuxingfm dialog({&line});
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(dialog.pageshuxing()->currentIndex(), PageArrowDBLine);
        EXPECT_TRUE(dialog.lblength()->isHidden());
        dialog.okbut()->click();
    }
    // The width is written only on OK, through the sheet's Apply.
    EXPECT_EQ(line.width, 4.0);
    RegisterPropertyTab(EtArrowDBLine, previous);
}

}  // namespace
