// Box symbols made by a drag of zero size and then sized in the property
// dialog: the sides must open into a rectangle, not a line.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <memory>

#include "app/dialogs/property_dialog.h"
#include "app/dialogs/rebar_property_tabs.h"
#include "app/symbol_properties_frame.h"
#include "dialog_test_support.h"
#include "symbols/entities/l_stirrup.h"
#include "symbols/entities/portal_frame.h"
#include "symbols/entities/rectangular_stirrup.h"
#include "symbols/entities/scissor_brace.h"

using namespace dialogtest;

namespace {

class ZeroSizeBoxDialog : public testing::Test {
protected:
    void SetUp() override
    {
        app::RegisterFrameSymbolProperties();
        app::RegisterRebarPropertyTabs();
    }
};

QLineEdit* Named(QWidget* dialog, const char* name)
{
    QLineEdit* found = dialog->findChild<QLineEdit*>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// All four corners on one point, as the box tools hand over a zero drag.
CRectangle Point(TPosition2D at)
{
    return CRectangle(at, at, at, at);
}

// The corners of a rectangle of the given sides with p1 top left.
void ExpectBox(const CRectangle& r, TPosition2D p1, double length, double width)
{
    EXPECT_NEAR(r.p1.x, p1.x, 1e-9);
    EXPECT_NEAR(r.p1.y, p1.y, 1e-9);
    EXPECT_NEAR(r.p4.x, p1.x + length, 1e-9);
    EXPECT_NEAR(r.p4.y, p1.y, 1e-9);
    EXPECT_NEAR(r.p3.x, p1.x, 1e-9);
    EXPECT_NEAR(r.p3.y, p1.y - width, 1e-9);
    EXPECT_NEAR(r.p2.x, p1.x + length, 1e-9);
    EXPECT_NEAR(r.p2.y, p1.y - width, 1e-9);
}

TEST_F(ZeroSizeBoxDialog, SidesOpenAtRightAnglesWhateverIsEdited)
{
    struct Symbol {
        const char* what;
        std::function<std::unique_ptr<CRectangle>(const CRectangle&)> make;
        const char* lengthField;
        const char* widthField;
    };
    const Symbol symbols[] = {
        {"portal frame", [](const CRectangle& r) { return std::make_unique<CMenjia>(r); }, "editlength",
         "editwidth"},
        {"scissor brace", [](const CRectangle& r) { return std::make_unique<CJianDaoCheng>(r); }, "editlength",
         "editwidth"},
        {"rectangular stirrup", [](const CRectangle& r) { return std::make_unique<CRectangleGangjin>(r); },
         "edtRectGangjinLength", "edtRectGangjinWidth"},
        {"L stirrup", [](const CRectangle& r) { return std::make_unique<CLGangjin>(r); }, "edtLGangjinLength",
         "edtLGangjinWidth"},
    };
    struct Edit {
        const char* what;
        CRectangle start;
        const char* length;  // null: not edited
        const char* width;
        double expectLength;
        double expectWidth;
    };
    const TPosition2D at(10, 20);
    // A box of length 40 and no width, and one of width 30 and no length.
    const CRectangle flat(at, TPosition2D(50, 20), at, TPosition2D(50, 20));
    const CRectangle thin(at, TPosition2D(10, -10), TPosition2D(10, -10), at);
    const Edit edits[] = {
        {"point, both sides", Point(at), "60", "100", 60, 100},
        {"point, width only", Point(at), nullptr, "100", 0, 100},
        {"point, length only", Point(at), "60", nullptr, 60, 0},
        {"no width, width given", flat, nullptr, "25", 40, 25},
        {"no length, length given", thin, "15", nullptr, 15, 30},
    };
    for (const Symbol& s : symbols) {
        for (const Edit& e : edits) {
            SCOPED_TRACE(testing::Message() << s.what << ": " << e.what);
            const std::unique_ptr<CRectangle> symbol = s.make(e.start);
            Tshuxingfm dialog({symbol.get()});
            if (e.length)
                TypeInto(Named(&dialog, s.lengthField), QString::fromLatin1(e.length));
            if (e.width)
                TypeInto(Named(&dialog, s.widthField), QString::fromLatin1(e.width));
            dialog.okbut()->click();
            ASSERT_EQ(dialog.result(), QDialog::Accepted);
            ExpectBox(*symbol, at, e.expectLength, e.expectWidth);
        }
    }
}

}  // namespace
