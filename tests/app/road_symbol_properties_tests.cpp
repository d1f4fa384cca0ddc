// The property dialog's rows of the road symbols.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/dialogs/property_dialog.h"
#include "app/symbol_properties_road.h"
#include "dialog_test_support.h"
#include "symbols/entities/crossroad.h"
#include "symbols/entities/railway.h"
#include "symbols/entities/road_line.h"
#include "symbols/entities/t_junction.h"

using namespace dialogtest;

namespace {

using Points = std::vector<TPosition2D>;

TEST(RoadSymbolProperties, RoadsAndJunctionsShowTheirWidthAlone)
{
    app::RegisterRoadSymbolProperties();
    std::vector<std::unique_ptr<CDBLineArc>> roads;
    roads.push_back(std::make_unique<CDBLineArc>(Points{{0, 0}, {50, 0}, {50, 50}}, 8.0));
    roads.push_back(std::make_unique<CDBCross>(Points{{0, 50}, {50, 100}, {50, 50}, {100, 50}, {50, 0}}));
    roads.push_back(std::make_unique<CDBThreefork>(Points{{0, 92}, {100, 92}, {50, 92}, {50, 0}}));
    for (const auto& road : roads) {
        SCOPED_TRACE(road->GetTypeId());
        const Points before = road->vertices;
        Tshuxingfm dialog({road.get()});
        EXPECT_TRUE(dialog.lblength()->isHidden());
        ASSERT_FALSE(dialog.lbwidth()->isHidden());
        EXPECT_EQ(dialog.lbwidth()->text(), QStringLiteral("平行线间距："));
        EXPECT_EQ(dialog.editwidth()->text(), QStringLiteral("8.00"));
        EXPECT_TRUE(dialog.cbklineclose()->isHidden());
        EXPECT_TRUE(dialog.chkFengkou1()->isHidden());
        TypeInto(dialog.editwidth(), QStringLiteral("12.5"));
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(road->width, 12.5);
        EXPECT_EQ(road->vertices.size(), before.size());
    }
}

TEST(RoadSymbolProperties, RailwayShowsTrackWidthAndStripLength)
{
    app::RegisterRoadSymbolProperties();
    CTielu railway(Points{{0, 0}, {50, 0}});
    Tshuxingfm dialog({&railway});
    EXPECT_EQ(dialog.lbwidth()->text(), QStringLiteral("轨道宽度："));
    EXPECT_EQ(dialog.editwidth()->text(), QStringLiteral("1.50"));
    EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("黑白段长度："));
    EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("6.00"));
    EXPECT_TRUE(dialog.cbklineclose()->isHidden());
    TypeInto(dialog.editwidth(), QStringLiteral("3"));
    TypeInto(dialog.editlength(), QStringLiteral("4.5"));
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(railway.width, 3.0);
    EXPECT_EQ(railway.segmentLength, 4.5);
}

}  // namespace
