// Dialogs that show only some of their pages: no key or wheel a user has
// for changing pages brings up one that is hidden.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/drawing_settings_dialog.h"
#include "app/dialogs/property_dialog.h"
#include "app/dialogs/style_chooser.h"
#include "dialog_test_support.h"
#include "document/drawing.h"
#include "entity/multiline_text.h"
#include "test_support.h"

using namespace dialogtest;

namespace {

// Sends one wheel notch to the tab bar: Qt counts in eighths of a degree, so 120 is the usual 15
// degree step, and its sign gives the direction.
void Wheel(QWidget* bar, int delta)
{
    const QPointF at(5, 5);
    QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar, &wheel);
}

// The ways to another page: arrow keys and the wheel on the tab bar, and
// Ctrl+Tab and Ctrl+Shift+Tab from within the page.
const std::vector<std::pair<const char*, std::function<void(QTabWidget*)>>> kRoads = {
    {"right", [](QTabWidget* tabs) { QTest::keyClick(tabs->tabBar(), Qt::Key_Right); }},
    {"left", [](QTabWidget* tabs) { QTest::keyClick(tabs->tabBar(), Qt::Key_Left); }},
    {"wheel down", [](QTabWidget* tabs) { Wheel(tabs->tabBar(), -120); }},
    {"wheel up", [](QTabWidget* tabs) { Wheel(tabs->tabBar(), 120); }},
    {"ctrl+tab", [](QTabWidget* tabs) { QTest::keyClick(tabs->currentWidget(), Qt::Key_Tab, Qt::ControlModifier); }},
    {"ctrl+shift+tab",
     [](QTabWidget* tabs) {
         // Qt reports Shift+Tab as the Backtab key, so the key code changes along with the
         // modifier.
         QTest::keyClick(tabs->currentWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
     }},
};

// One dialog to walk through. The make function builds a fresh dialog for the case, and the tabs
// function finds the page control in it.
struct DialogCase {
    const char* name;
    std::function<std::unique_ptr<QDialog>()> make;
    std::function<QTabWidget*(QDialog&)> tabs;
    std::vector<int> shown;  // the pages that are to be seen
};

TEST(HiddenPages, NoKeyOrWheelBringsUpAHiddenPage)
{
    // The drawing and the text are declared before the cases, so they outlive the dialogs that are
    // handed pointers to them.
    auto drawing = std::make_unique<Tpmtgra>();
    CMText text(CRectangle(TPosition2D(0, 0), TPosition2D(40, -10)), {QStringLiteral("文本")},
                testsupport::SongFont12());
    const auto chooser = [](TStyleChooserUse use) {
        // The use is captured by value, because the inner function runs after the outer one has
        // returned. The spelled-out return type lets the derived pointer convert to a QDialog
        // pointer.
        return [use]() -> std::unique_ptr<QDialog> {
            auto dialog = std::make_unique<Tsetstylefm>();
            dialog->PrepareFor(use);
            return dialog;
        };
    };
    // The cast is to a reference, so a case that pairs the wrong dialog with this function throws
    // instead of going on with a null pointer.
    const auto chooserTabs = [](QDialog& d) { return dynamic_cast<Tsetstylefm&>(d).PageStyleSet(); };
    const DialogCase cases[] = {
        {"text properties", [&]() -> std::unique_ptr<QDialog> { return std::make_unique<Tshuxingfm>(TEntityList{&text}); },
         [](QDialog& d) { return dynamic_cast<Tshuxingfm&>(d).pageshuxing(); }, {PageGeneral, PageText}},
        {"settings, entities and layers",
         [&]() -> std::unique_ptr<QDialog> {
             auto dialog = std::make_unique<Tsetpmtgrafm>(drawing.get());
             // Limits the settings dialog to two of its pages; the others must then be out of
             // reach.
             dialog->ShowPages(TSettingsPages::EntitiesAndLayers());
             return dialog;
         },
         [](QDialog& d) { return dynamic_cast<Tsetpmtgrafm&>(d).PagepmtSet(); }, {PageEntities, PageLayers}},
        {"style, pen", chooser(TStyleChooserUse::PropertyPen), chooserTabs, {0}},
        {"style, fill", chooser(TStyleChooserUse::PropertyFill), chooserTabs, {1, 2}},
    };
    for (const DialogCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> dialog = c.make();
        ShowActive(dialog.get());
        QTabWidget* tabs = c.tabs(*dialog);
        // First makes sure that exactly the listed pages are visible. Without this the walk below
        // could pass simply because nothing was hidden.
        for (int page = 0; page < tabs->count(); ++page) {
            const bool shown = std::find(c.shown.begin(), c.shown.end(), page) != c.shown.end();
            ASSERT_EQ(tabs->isTabVisible(page), shown) << page;
        }
        // Tries each way from each visible page, since a hidden page may lie on either side of it.
        for (const int start : c.shown) {
            for (const auto& [road, go] : kRoads) {
                SCOPED_TRACE(std::string(road) + " from page " + std::to_string(start));
                tabs->setCurrentIndex(start);
                // As often as there are pages, so every hidden one is passed.
                for (int step = 0; step < tabs->count(); ++step) {
                    // The page is checked after each single step, so a hidden page that shows up
                    // briefly in the middle of the walk is caught too. The key targets are looked
                    // up afresh, as the current page may have changed.
                    go(tabs);
                    ASSERT_TRUE(tabs->isTabVisible(tabs->currentIndex())) << "page " << tabs->currentIndex();
                }
            }
        }
        // The keys still go from one page that is seen to the other.
        if (c.shown.size() == 2) {
            tabs->setCurrentIndex(c.shown[0]);
            QTest::keyClick(tabs->currentWidget(), Qt::Key_Tab, Qt::ControlModifier);
            EXPECT_EQ(tabs->currentIndex(), c.shown[1]);
            QTest::keyClick(tabs->tabBar(), Qt::Key_Left);
            EXPECT_EQ(tabs->currentIndex(), c.shown[0]);
        }
    }
}

}  // namespace
