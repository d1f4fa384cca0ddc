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
        // Flags a file may bring: OK leaves the road open and uncapped.
        road->closed = true;
        road->SetCaps(true, true);
        Tshuxingfm dialog({road.get()});
        ASSERT_FALSE(dialog.lblength()->isHidden());
        EXPECT_TRUE(dialog.lbwidth()->isHidden());
        EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("平行线间距："));
        EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("8.00"));
        EXPECT_TRUE(dialog.cbklineclose()->isHidden());
        EXPECT_TRUE(dialog.chkFengkou1()->isHidden());
        TypeInto(dialog.editlength(), QStringLiteral("12.5"));
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(road->width, 12.5);
        EXPECT_EQ(road->vertices.size(), before.size());
        bool start = true, end = true;
        road->GetCaps(start, end);
        EXPECT_FALSE(road->closed || start || end);
    }
}

TEST(RoadSymbolProperties, ARoadWidthIsAnyNumber)
{
    // Width 0 draws both kerbs on the centre line; only non-numbers are refused.
    app::RegisterRoadSymbolProperties();
    for (const char* typed : {"0", "-4"}) {
        SCOPED_TRACE(typed);
        platform::MessageRecorder recorder;
        CDBLineArc road(Points{{0, 0}, {50, 0}}, 8.0);
        Tshuxingfm dialog({&road});
        TypeInto(dialog.editlength(), QString::fromLatin1(typed));
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(road.width, QString::fromLatin1(typed).toDouble());
        EXPECT_TRUE(recorder.Messages().empty());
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
