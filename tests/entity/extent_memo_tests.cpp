/*
 * Checks that arcs and texts, which remember their last computed extent, notice changes to the
 * values it depends on. A shared helper fills the memory, applies one change after another to the
 * same object and compares the answer with that of a fresh copy.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "entity/arc.h"
#include "entity/multiline_text.h"
#include "platform/font_value.h"

namespace {

// Compares exactly, without a tolerance, so that even the 1e-9 shift in the arc test counts as a
// different box.
bool SameBox(const TBox2D& a, const TBox2D& b)
{
    return a.minX == b.minX && a.minY == b.minY && a.maxX == b.maxX && a.maxY == b.maxY;
}

// The remembered extent after each change equals the extent a fresh copy
// (which remembers nothing) computes.
template <class T>
void ExpectFreshExtentAfterEachChange(T& entity, const std::vector<std::pair<const char*, std::function<void(T&)>>>& changes)
{
    TBox2D box;
    entity.GetExtent(box);  // remembered from here on
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        TBox2D before;
        entity.GetExtent(before);
        // Changes add up: each starts from the state the previous one left, so the order of the
        // list matters.
        change(entity);
        TBox2D remembered, fresh;
        entity.GetExtent(remembered);
        T(entity).GetExtent(fresh);
        EXPECT_TRUE(SameBox(remembered, fresh));
        // A change that left the box alone would let a stale extent pass, so each one must also
        // move the box.
        EXPECT_FALSE(SameBox(remembered, before));
    }
}

TEST(ExtentMemo, ArcExtentFollowsEveryPoint)
{
    CArc arc(TPosition2D(10, 0), TPosition2D(-10, 0), TPosition2D(0, 10));
    ExpectFreshExtentAfterEachChange<CArc>(arc, {
        {"start", [](CArc& a) { a.start = TPosition2D(0, -10); }},
        {"end", [](CArc& a) { a.end = TPosition2D(-20, 0); }},
        {"point on arc", [](CArc& a) { a.onArc = TPosition2D(3, 30); }},
        {"degenerate", [](CArc& a) { a.SetPoints(TPosition2D(0, 0), TPosition2D(4, 4), TPosition2D(2, 2)); }},
        {"moved", [](CArc& a) { a.start.x += 1e-9; }},
    });
}

TEST(ExtentMemo, TextExtentFollowsEveryLayoutInput)
{
    platform::FontValue font;
    CMText text(CRectangle(TPosition2D(0, 10), TPosition2D(40, 0)), QStringList{QStringLiteral("塔吊"), QStringLiteral("基础")},
                font);
    // Starts from a known alignment so that the later switch to 2 is a real change.
    text.textFlags = 0;
    ExpectFreshExtentAfterEachChange<CMText>(text, {
        {"line text", [](CMText& t) { t.lines[0] = QStringLiteral("塔吊基础施工"); }},
        {"line added", [](CMText& t) { t.lines.append(QStringLiteral("围墙")); }},
        {"font size", [](CMText& t) { t.font->SetSize(t.font->Size() * 2); }},
        {"alignment", [](CMText& t) { t.textFlags = 2; }},
        {"single line", [](CMText& t) { t.singleLine = true; }},
        {"corner", [](CMText& t) { t.p1 = TPosition2D(-5, 12); }},
        {"drawing scale", [](CMText& t) { t.NoteExtentDrawingScale(100.0); }},
        {"paper size off", [](CMText& t) { t.scaleWithDrawing = true; }},
    });
}

TEST(ExtentMemo, BlankTextKeepsTheCallersBox)
{
    platform::FontValue font;
    CMText text(CRectangle(TPosition2D(0, 10), TPosition2D(40, 0)), QStringList{QStringLiteral("  ")}, font);
    // The first pass computes and the second may answer from memory; neither may write to the
    // caller's box.
    for (int pass = 0; pass < 2; ++pass) {
        TBox2D box{1, 2, 3, 4};
        text.GetExtent(box);
        EXPECT_TRUE(SameBox(box, TBox2D{1, 2, 3, 4}));
    }
}

}  // namespace
