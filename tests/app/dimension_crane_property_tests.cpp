#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

#include "app/dialogs/property_dialog.h"
#include "app/symbol_properties_dim.h"
#include "dialog_test_support.h"
#include "geometry/plane_routines.h"
#include "symbols/entities/dimension_line.h"
#include "symbols/entities/tower_crane.h"

using namespace dialogtest;

namespace {

class DimensionCraneProperties : public testing::Test {
protected:
    void SetUp() override { app::RegisterDimensionAndCraneProperties(); }
};

TEST_F(DimensionCraneProperties, DimensionLengthMovesTheEndAlongTheLine)
{
    CArrowLine d({0.0, 0.0}, {30.0, 40.0}, {-20.0, 20.0}, DimensionAligned);
    const TPosition2D start = d.start;
    const double angle = LineAngle(d.start, d.end);
    Tshuxingfm dialog({&d});
    EXPECT_FALSE(dialog.lblength()->isHidden());
    EXPECT_TRUE(dialog.lbwidth()->isHidden());
    EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("长度："));
    EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("50.00"));
    TypeInto(dialog.editlength(), QStringLiteral("80"));
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(d.start, start);
    EXPECT_NEAR(d.Length(), 80.0, 1e-9);
    EXPECT_NEAR(LineAngle(d.start, d.end), angle, 1e-9);
    EXPECT_EQ(d.measuredPoint2, TPosition2D(30.0, 40.0));
}

TEST_F(DimensionCraneProperties, CraneLengthMovesTheTipAndTheRadius)
{
    CTadiao c({10.0, 10.0}, {70.0, 90.0}, 1.0);
    Tshuxingfm dialog({&c});
    EXPECT_EQ(dialog.lblength()->text(), QStringLiteral("塔吊长度："));
    EXPECT_EQ(dialog.editlength()->text(), QStringLiteral("100.00"));
    TypeInto(dialog.editlength(), QStringLiteral("150"));
    dialog.okbut()->click();
    ASSERT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_NEAR(c.mastCentre.DistanceTo(c.jibTip), 150.0, 1e-9);
    EXPECT_NEAR(c.sweepArc.GetRadius(), 150.0, 1e-9);
    EXPECT_NEAR(c.radiusDimension.Length(), 150.0, 1e-9);
    EXPECT_NEAR(LineAngle(c.mastCentre, c.jibTip), LineAngle({0.0, 0.0}, {60.0, 80.0}), 1e-9);

    // Untouched, the length is not written back rounded.
    CTadiao odd({0.0, 0.0}, {100.004, 0.0}, 1.0);
    Tshuxingfm again({&odd});
    again.okbut()->click();
    EXPECT_NEAR(odd.jibTip.x, 100.004, 1e-12);
}

}  // namespace
