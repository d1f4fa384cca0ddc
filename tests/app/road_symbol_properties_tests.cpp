// The property dialog's rows of the road symbols.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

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
    // Every test here registers the rows itself, so each can run alone or in any order. Run
    // together in one process they call this repeatedly, so registering has to stand being done
    // again.
    app::RegisterRoadSymbolProperties();
    std::vector<std::unique_ptr<CDBLineArc>> roads;
    roads.push_back(std::make_unique<CDBLineArc>(Points{{0, 0}, {50, 0}, {50, 50}}, 8.0));
    roads.push_back(std::make_unique<CDBCross>(Points{{0, 50}, {50, 100}, {50, 50}, {100, 50}, {50, 0}}));
    roads.push_back(std::make_unique<CDBThreefork>(Points{{0, 92}, {100, 92}, {50, 92}, {50, 0}}));
    for (const auto& road : roads) {
        SCOPED_TRACE(road->GetTypeId());
        // Taken before the dialog opens, because OK writes straight into the road. Only the number
        // of points is compared below, not where they lie.
        const Points before = road->vertices;
        // Flags a file may bring: OK leaves the road open and uncapped.
        road->closed = true;
        road->SetCaps(true, true);
        Tshuxingfm dialog({road.get()});
        // The dialog is never shown, so isVisible() would be false for every row. isHidden() still
        // tells a row that was hidden on purpose from one merely waiting for its parent.
        ASSERT_FALSE(dialog.lblength()->isHidden());
        EXPECT_TRUE(dialog.lbwidth()->isHidden());
        EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("平行线间距："));
        // Only the first road is given its width. The two junctions are built from points alone,
        // so for them this line also pins a starting width of 8.
        EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("8.00"));
        EXPECT_TRUE(dialog.cbklineclose()->isHidden());
        EXPECT_TRUE(dialog.chkFengkou1()->isHidden());
        TypeInto(dialog.editlength(), QStringLiteral("12.5"));
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(road->width, 12.5);
        EXPECT_EQ(road->vertices.size(), before.size());
        // Both start as true, so that a GetCaps which wrote nothing could not pass for an uncapped
        // road.
        bool start = true, end = true;
        road->GetCaps(start, end);
        EXPECT_FALSE(road->closed || start || end);
    }
}

TEST(RoadSymbolProperties, ARoadWidthIsAnyNumber)
{
    // Width 0 draws both kerbs on the centre line; only non-numbers are refused.
    app::RegisterRoadSymbolProperties();
    // Each round starts from a fresh road of width 8, so a 0 or -4 found afterwards can only have
    // come through the dialog.
    for (const char* typed : {"0", "-4"}) {
        SCOPED_TRACE(typed);
        platform::MessageRecorder recorder;
        CDBLineArc road(Points{{0, 0}, {50, 0}}, 8.0);
        Tshuxingfm dialog({&road});
        TypeInto(dialog.editlength(), QString::fromLatin1(typed));
        dialog.okbut()->click();
        ASSERT_EQ(dialog.result(), QDialog::Accepted);
        // The expected width is the typed text read as a number: "-4" must arrive as -4, neither
        // clamped to 0 nor stripped of its sign.
        EXPECT_EQ(road.width, QString::fromLatin1(typed).toDouble());
        EXPECT_TRUE(recorder.Messages().empty());
    }
}

TEST(RoadSymbolProperties, RailwayShowsTrackWidthAndStripLengthOnItsTab)
{
    app::RegisterRoadSymbolProperties();
    CTielu railway(Points{{0, 0}, {50, 0}});
    Tshuxingfm dialog({&railway});
    // The railway has a page of its own, which must be in front from the start. The general length
    // and width fields stay hidden, so the track width is not offered twice.
    EXPECT_EQ(dialog.pageshuxing()->currentIndex(), int(PageTielu));
    EXPECT_EQ(dialog.pageshuxing()->tabText(PageTielu), QStringLiteral("铁路"));
    EXPECT_TRUE(dialog.editlength()->isHidden());
    EXPECT_TRUE(dialog.editwidth()->isHidden());
    EXPECT_TRUE(dialog.cbklineclose()->isHidden());
    // Both fields are reached by object name, so renaming them in the dialog breaks these tests.
    auto* width = dialog.findChild<QLineEdit*>(QStringLiteral("edtTieluWidth"));
    auto* strip = dialog.findChild<QLineEdit*>(QStringLiteral("edtLinvB_W"));
    ASSERT_TRUE(width && strip);
    QStringList labels;
    // Only labels on the railway page are gathered, so a caption that landed on another page would
    // not count.
    for (const QLabel* label : dialog.pageshuxing()->widget(PageTielu)->findChildren<QLabel*>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("轨道宽度：")));
    EXPECT_TRUE(labels.contains(QStringLiteral("黑白段长度：")));
    // The railway was built from its points alone, so these are its own starting values, 1.5 and
    // 6, shown with two decimals.
    EXPECT_EQ(width->text(), QStringLiteral("1.50"));
    EXPECT_EQ(strip->text(), QStringLiteral("6.00"));
    TypeInto(width, QStringLiteral("3"));
    TypeInto(strip, QStringLiteral("4.5"));
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(railway.width, 3.0);
    EXPECT_EQ(railway.segmentLength, 4.5);
}

TEST(RoadSymbolProperties, RailwayFieldsTakeAnyNumber)
{
    // Width 0 collapses the strips onto the centre line; only non-numbers
    // are refused, with the number message.
    app::RegisterRoadSymbolProperties();
    struct Case {
        const char* width;
        const char* strip;
        bool accepted;
    };
    // The strip is checked before the width, so "abc" with "4" is the telling row: the strip
    // passes, the width fails, and the strip must still be 6 afterwards. An OK that stored each
    // value as soon as it was checked would fail there.
    const Case cases[] = {{"0", "-2", true}, {"abc", "4", false}, {"2", "", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " " + c.strip);
        CTielu railway(Points{{0, 0}, {50, 0}});
        Tshuxingfm dialog({&railway});
        auto* width = dialog.findChild<QLineEdit*>(QStringLiteral("edtTieluWidth"));
        auto* strip = dialog.findChild<QLineEdit*>(QStringLiteral("edtLinvB_W"));
        ASSERT_TRUE(width && strip);
        TypeInto(width, QLatin1String(c.width));
        TypeInto(strip, QLatin1String(c.strip));
        // Created after the typing, so it holds only what OK itself raises.
        platform::MessageRecorder recorder;
        dialog.okbut()->click();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted);
        if (c.accepted) {
            EXPECT_TRUE(recorder.Messages().empty());
            EXPECT_EQ(railway.width, QString::fromLatin1(c.width).toDouble());
            EXPECT_EQ(railway.segmentLength, QString::fromLatin1(c.strip).toDouble());
        } else {
            EXPECT_EQ(Texts(recorder), QStringList{QStringLiteral("请输入数字!")});
            EXPECT_EQ(railway.width, 1.5);
            EXPECT_EQ(railway.segmentLength, 6.0);
        }
    }
}

TEST(RoadSymbolProperties, RailwayStripLengthIsCheckedBeforeTheTrackWidth)
{
    app::RegisterRoadSymbolProperties();
    CTielu railway(Points{{0, 0}, {50, 0}});
    Tshuxingfm dialog({&railway});
    // The focus check at the end needs an active window, as QApplication::focusWidget() reports
    // nothing otherwise.
    ShowActive(&dialog);
    auto* width = dialog.findChild<QLineEdit*>(QStringLiteral("edtTieluWidth"));
    auto* strip = dialog.findChild<QLineEdit*>(QStringLiteral("edtLinvB_W"));
    ASSERT_TRUE(width && strip);
    // Both fields are bad, so the field that gets the focus shows which was checked first, and the
    // single message shows that OK stops there.
    TypeInto(width, QStringLiteral("x"));
    TypeInto(strip, QStringLiteral("y"));
    platform::MessageRecorder recorder;
    dialog.okbut()->click();
    EXPECT_EQ(Texts(recorder), QStringList{QStringLiteral("请输入数字!")});
    EXPECT_EQ(QApplication::focusWidget(), strip);
    // The refused dialog is still open. Locals are destroyed in reverse order, so without this the
    // recorder would be gone before the dialog closes.
    dialog.close();
}

}  // namespace
