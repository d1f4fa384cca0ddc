/*
 * Tests the multiline text entity CMText: construction, comparison, flag packing, geometry
 * changes, binary records and grip dragging. Sample() supplies a text whose settings differ from
 * the defaults, and many tests change it or a freshly built text, then compare corners through
 * ExpectCorners. The record tests build byte strings by hand, load them into a text, compare the
 * fields and save again, so reader and writer are held to the same layout. Most tests are tables
 * of cases whose "what" string is streamed into the failure message to show which row broke.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "entity/entity_factory.h"
#include "entity/multiline_text.h"
#include "platform/binary_file.h"
#include "platform/font_value.h"
#include "platform/read_error.h"
#include "support/font_records.h"
#include "support/string_records.h"
#include "test_support.h"
#include "text_record_bytes.h"

using testsupport::HexBytes;

namespace {

using Points = std::vector<TPosition2D>;

// The point is copied into p_ first, so the actual expression is evaluated once although both
// coordinates are checked. The do/while wrapper makes the macro a single statement, which keeps it
// usable after an if without braces.
#define EXPECT_POINT_NEAR(actual, ex, ey, what)  \
    do {                                         \
        const TPosition2D p_ = (actual);         \
        EXPECT_NEAR(p_.x, (ex), 1e-9) << (what); \
        EXPECT_NEAR(p_.y, (ey), 1e-9) << (what); \
    } while (0)

// p1, p2, p3, p4 in field order.
void ExpectCorners(const CRectangle& r, const Points& expected, const char* what)
{
    // This guards the indexing below against a short list. A failed ASSERT leaves just this
    // helper, so the calling test carries on with its next check.
    ASSERT_EQ(expected.size(), 4u) << what;
    EXPECT_POINT_NEAR(r.p1, expected[0].x, expected[0].y, what);
    EXPECT_POINT_NEAR(r.p2, expected[1].x, expected[1].y, what);
    EXPECT_POINT_NEAR(r.p3, expected[2].x, expected[2].y, what);
    EXPECT_POINT_NEAR(r.p4, expected[3].x, expected[3].y, what);
}

// Style and pitch stay at whatever a fresh FontValue holds; tests that need another style set it
// on the result.
platform::FontValue Font(const QString& face, int size, platform::TColor colour)
{
    platform::FontValue f;
    f.name = face;
    f.SetSize(size);
    f.color = colour;
    return f;
}

// A text box from (0, 10) to (100, 0): p1 (0, 10), p2 (100, 0), p3 (0, 0),
// p4 (100, 10).
CMText Sample()
{
    CMText t(CRectangle(TPosition2D(0.0, 10.0), TPosition2D(100.0, 0.0)), {QStringLiteral("AB"), QStringLiteral("CD")},
             Font(QStringLiteral("黑体"), 20, 0x0000FF));
    // These four settings all differ from the defaults that ExpectTextDefaults checks, so a copy
    // or a record that lost one of them would no longer compare equal. The flip stays at zero.
    t.SetAlignment(1);
    t.singleLine = true;
    t.verticalMode = 1;
    t.scaleWithDrawing = true;
    return t;
}

// Shared by the three ways of reaching the defaults: the plain constructor, the factory and
// SetDefaults. Corners are left out, because SetDefaults is also run on a text that already has a
// box.
void ExpectTextDefaults(const CMText& t, const char* what)
{
    EXPECT_EQ(t.GetTypeId(), 14) << what;
    EXPECT_EQ(t.name, QStringLiteral("多行文本")) << what;
    EXPECT_EQ(t.brushStyle, 1) << what;
    EXPECT_EQ(t.penStyle, 5) << what;
    EXPECT_EQ(t.GetLines(), QStringList{QStringLiteral("文本")}) << what;
    // The font is read through this pointer in the next lines, so a null has to end the helper
    // here instead of crashing the test run.
    ASSERT_NE(t.GetFont(), nullptr) << what;
    EXPECT_EQ(t.GetFont()->name, QStringLiteral("宋体")) << what;
    EXPECT_EQ(t.GetFont()->Size(), 12) << what;
    EXPECT_EQ(t.GetFont()->color, 0u) << what;
    EXPECT_EQ(t.GetAlignment(), 0) << what;
    EXPECT_FALSE(t.IsFlipped()) << what;
    EXPECT_EQ(t.textFlags, 0) << what;
    EXPECT_FALSE(t.singleLine) << what;
    EXPECT_EQ(t.verticalMode, 0) << what;
    EXPECT_FALSE(t.scaleWithDrawing) << what;
}

// ---------------------------------------------------------------------------
// Construction, defaults, copies

TEST(MultilineText, DefaultsFromConstructorFactoryAndSetDefaults)
{
    const CMText plain;
    ExpectTextDefaults(plain, "constructor");
    // The plain constructor leaves all corners at the origin. The widening to 10 units belongs to
    // the constructor that takes a box.
    ExpectCorners(plain, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, "constructor");

    const std::unique_ptr<CEntity> made = CreateEntityByType(14);
    const auto* text = dynamic_cast<const CMText*>(made.get());
    ASSERT_NE(text, nullptr);
    ExpectTextDefaults(*text, "factory");
    EXPECT_EQ(EntityCaption(14), QStringLiteral("多行文本"));

    // The defaults append their line to whatever lines there are.
    CMText changed = Sample();
    const QStringList before = changed.GetLines();
    changed.SetDefaults();
    EXPECT_EQ(changed.GetLines(), before + QStringList{QStringLiteral("文本")});
    // The lines must be emptied by hand first, or the next call would add 文本 once more. The other
    // settings made by Sample, such as font, alignment and vertical mode, are put back by
    // SetDefaults itself.
    changed.SetLines({});
    changed.SetDefaults();
    ExpectTextDefaults(changed, "defaults again");
}

TEST(MultilineText, ConstructorFromBoxWidensADegenerateBox)
{
    struct Case {
        const char* what;
        CRectangle box;
        Points corners;
    };
    const Case cases[] = {
        {"all corners at (5, 5)", CRectangle(TPosition2D(5.0, 5.0), TPosition2D(5.0, 5.0)),
         {{5, 5}, {15, -5}, {5, -5}, {15, 5}}},
        {"no width", CRectangle(TPosition2D(0.0, 8.0), TPosition2D(0.0, 2.0)), {{0, 8}, {10, 2}, {0, 2}, {10, 8}}},
        {"no height", CRectangle(TPosition2D(1.0, 3.0), TPosition2D(7.0, 3.0)), {{1, 3}, {7, -7}, {1, -7}, {7, 3}}},
        {"ordinary box kept", CRectangle(TPosition2D(0.0, 10.0), TPosition2D(100.0, 0.0)),
         {{0, 10}, {100, 0}, {0, 0}, {100, 10}}},
    };
    const platform::FontValue font = Font(QStringLiteral("黑体"), 20, 0xFF);
    for (const Case& c : cases) {
        const CMText t(c.box, {QStringLiteral("x")}, font);
        ExpectCorners(t, c.corners, c.what);
        EXPECT_EQ(t.GetLines(), QStringList{QStringLiteral("x")}) << c.what;
        EXPECT_EQ(*t.GetFont(), font) << c.what;
        // The text must hold a font object of its own. The same local font is passed in for all
        // the cases, so keeping its address would tie the texts together.
        EXPECT_NE(t.GetFont(), &font) << c.what;
        EXPECT_EQ(t.GetTypeId(), 14) << c.what;
    }
}

TEST(MultilineText, CloneCopyAndAssignGiveEqualIndependentTexts)
{
    CMText source = Sample();
    // Written to the field directly, since SetAlignment and SetFlipped clear bits 8-31 and would
    // lose the 0x1200 part this test follows through the clone.
    source.textFlags = 0x1234;  // bits above the byte survive copies
    source.SetPenColor(0xFF00);

    const std::unique_ptr<CEntity> clone = source.Clone();
    const auto* c = dynamic_cast<const CMText*>(clone.get());
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->IsEqual(source));
    EXPECT_NE(c->GetFont(), source.GetFont());
    EXPECT_EQ(c->textFlags, 0x1234);

    const CMText copy(source);
    EXPECT_TRUE(copy.IsEqual(source));

    CMText assigned;
    EXPECT_EQ(&assigned.AssignFrom(source), &assigned);
    EXPECT_TRUE(assigned.IsEqual(source));
    // Changing the colour through the assigned text's pointer shows whether assignment copied the
    // font's value or shared the object; the source must keep 0x0000FF.
    assigned.GetFont()->color = 0x123456;
    EXPECT_EQ(source.GetFont()->color, 0x0000FFu);

    // The widening of the constructor does not reach a clone.
    CMText degenerate;
    // SetCorners stores the four points as given, which is how a box without any size can be made
    // after construction. A clone that went through the box constructor would come back with p2 at
    // (15, -5).
    degenerate.SetCorners(TPosition2D(5.0, 5.0), TPosition2D(5.0, 5.0), TPosition2D(5.0, 5.0), TPosition2D(5.0, 5.0));
    const std::unique_ptr<CEntity> point = degenerate.Clone();
    ExpectCorners(dynamic_cast<const CRectangle&>(*point), {{5, 5}, {5, 5}, {5, 5}, {5, 5}}, "degenerate clone");
}

// Each row changes one property of a fresh Sample. The equality assertion before the change proves
// that the change alone causes the difference, and comparing in both directions catches a
// comparison that looks at one side's data only.
TEST(MultilineText, IsEqualStopsAtEachDifference)
{
    struct Case {
        const char* what;
        void (*change)(CMText&);
    };
    const Case cases[] = {
        {"font colour", [](CMText& t) { t.GetFont()->color = 1; }},
        {"font face", [](CMText& t) { t.GetFont()->name = QStringLiteral("宋体"); }},
        {"line count", [](CMText& t) { t.lines.append(QStringLiteral("CD")); }},
        {"line text", [](CMText& t) { t.lines[1] = QStringLiteral("CE"); }},
        {"alignment", [](CMText& t) { t.SetAlignment(2); }},
        {"flip", [](CMText& t) { t.SetFlipped(1); }},
        {"single line", [](CMText& t) { t.singleLine = false; }},
        {"vertical mode", [](CMText& t) { t.verticalMode = 2; }},
        {"scale with drawing", [](CMText& t) { t.scaleWithDrawing = false; }},
        {"corner", [](CMText& t) { t.p2.x += 0.01; }},
        {"attribute", [](CMText& t) { t.SetLayer(3); }},
    };
    const CMText reference = Sample();
    for (const Case& c : cases) {
        CMText other = Sample();
        ASSERT_TRUE(other.IsEqual(reference)) << c.what;
        c.change(other);
        EXPECT_FALSE(other.IsEqual(reference)) << c.what;
        EXPECT_FALSE(reference.IsEqual(other)) << c.what;
    }
    // Pitch is not part of the font comparison.
    CMText pitch = Sample();
    pitch.GetFont()->pitch = 2;
    EXPECT_TRUE(pitch.IsEqual(reference));
    // A plain rectangle built from the same p1 and p2 is still not equal to the text.
    EXPECT_FALSE(reference.IsEqual(CRectangle(reference.p1, reference.p2)));
}

// textFlags packs two fields: alignment in bits 0-1 and flip in bits 2-3. Values outside 0 to 2
// for alignment, or outside 0 and 1 for flip, are stored as 3. The setters keep the rest of the
// low byte and clear everything above it.
TEST(MultilineText, AccessorsAndFlagSetters)
{
    struct Case {
        const char* what;
        std::int32_t before;
        bool alignment;  // else flip
        int value;
        std::int32_t after;
    };
    // Worked through for the two mixed rows: 0xF4 with alignment 2 keeps 0xF4 and adds 2, giving
    // 0xF6; 0xF2 with flip 1 keeps 0xF2 and adds 1 << 2 = 4, also giving 0xF6. A flip of 2 becomes
    // 3 << 2 = 12.
    const Case cases[] = {
        {"left", 0, true, 0, 0},
        {"centre", 0, true, 1, 1},
        {"right", 0, true, 2, 2},
        {"other alignment", 0, true, 7, 3},
        {"negative alignment", 0, true, -1, 3},
        {"alignment keeps bits 2-7, clears 8-31", 0x7FFFFF00 | 0xF4, true, 2, 0xF6},
        {"flipped", 0, false, 1, 4},
        {"not flipped", 4, false, 0, 0},
        {"other flip", 0, false, 2, 12},
        {"flip keeps bits 0-1 and 4-7, clears 8-31", 0x100 | 0xF2, false, 1, 0xF6},
    };
    for (const Case& c : cases) {
        CMText t;
        t.textFlags = c.before;
        if (c.alignment)
            t.SetAlignment(c.value);
        else
            t.SetFlipped(c.value);
        EXPECT_EQ(t.textFlags, c.after) << c.what;
    }
    CMText t;
    // IsFlipped is true for a stored flip of exactly 1. The value 2 is stored as 3, so it counts
    // as not flipped although bits are set.
    t.SetFlipped(2);
    EXPECT_FALSE(t.IsFlipped());
    t.SetFlipped(1);
    EXPECT_TRUE(t.IsFlipped());
    t.SetAlignment(7);
    EXPECT_EQ(t.GetAlignment(), 3);

    t.SetLines({QStringLiteral("a"), QStringLiteral("b")});
    QStringList got = t.GetLines();
    got.append(QStringLiteral("c"));
    EXPECT_EQ(t.GetLines().size(), 2);

    t.SetCorners(TPosition2D(1.0, 2.0), TPosition2D(3.0, 4.0), TPosition2D(5.0, 6.0), TPosition2D(7.0, 8.0));
    // SetOrigin replaces p1 and leaves the other three corners alone; it does not move the whole
    // box.
    t.SetOrigin(TPosition2D(-1.0, -2.0));
    ExpectCorners(t, {{-1, -2}, {3, 4}, {5, 6}, {7, 8}}, "set origin");

    platform::FontValue bold = Font(QStringLiteral("楷体"), 30, 0xFF);
    bold.style = platform::FontStyleBold;
    // SetFont copies the value into the font object the text already owns, so a pointer taken
    // earlier from GetFont stays valid. Passing null leaves the font unchanged.
    platform::FontValue* owned = t.GetFont();
    t.SetFont(&bold);
    EXPECT_EQ(t.GetFont(), owned);
    EXPECT_EQ(*t.GetFont(), bold);
    t.SetFont(nullptr);
    EXPECT_EQ(*t.GetFont(), bold);
}

// ---------------------------------------------------------------------------
// Transforms

TEST(MultilineText, MirrorTogglesTheFlipOrSwapsTheEnds)
{
    // Horizontal, left-aligned, across the x axis: corners keep their names.
    CMText t = CMText(CRectangle(TPosition2D(0.0, 10.0), TPosition2D(100.0, 0.0)), {QStringLiteral("A")},
                      platform::FontValue());
    // Mirroring across the line direction reflects the corners in place, p1 going from (0, 10) to
    // (0, -10), and toggles the flip. Doing it twice therefore restores both corners and flag.
    t.Mirror(TPosition2D(0.0, 0.0), TPosition2D(1.0, 0.0));
    ExpectCorners(t, {{0, -10}, {100, 0}, {0, 0}, {100, -10}}, "across x");
    EXPECT_TRUE(t.IsFlipped());
    EXPECT_EQ(t.GetAlignment(), 0);
    t.Mirror(TPosition2D(0.0, 0.0), TPosition2D(1.0, 0.0));
    ExpectCorners(t, {{0, 10}, {100, 0}, {0, 0}, {100, 10}}, "across x twice");
    EXPECT_FALSE(t.IsFlipped());

    // Right-aligned across the y axis: ends swap, alignment becomes left.
    t.SetAlignment(2);
    // Here the reflected corners also trade names, p1 with p4 and p2 with p3, so p1 stays at the
    // left end: p4 at (100, 10) lands on (-100, 10) and becomes p1. Swapping the names takes the
    // place of a flip, and the alignment changes from right to left to keep the text against the
    // same mirrored edge.
    t.Mirror(TPosition2D(0.0, 0.0), TPosition2D(0.0, 1.0));
    ExpectCorners(t, {{-100, 10}, {0, 0}, {-100, 0}, {0, 10}}, "across y");
    EXPECT_EQ(t.GetAlignment(), 0);
    EXPECT_FALSE(t.IsFlipped());

    struct Case {
        int before;
        int after;
    };
    // Together with the 2 to 0 step above, this covers the four values the field can hold: 0 and 2
    // change places, while 1 and 3 stay. The axis x = 50 runs through the middle of the box, so
    // the corners end where they began.
    for (const Case c : {Case{0, 2}, Case{1, 1}, Case{3, 3}}) {
        CMText u(CRectangle(TPosition2D(0.0, 10.0), TPosition2D(100.0, 0.0)), {QStringLiteral("A")},
                 platform::FontValue());
        u.SetAlignment(c.before);
        u.Mirror(TPosition2D(50.0, 0.0), TPosition2D(50.0, 1.0));
        EXPECT_EQ(u.GetAlignment(), c.after) << c.before;
        ExpectCorners(u, {{0, 10}, {100, 0}, {0, 0}, {100, 10}}, "about its own middle");
    }
}

// The size is cut down to whole points, never rounded up.
TEST(MultilineText, ScaleTruncatesTheFontSizeByTheSmallerMagnitude)
{
    struct Case {
        const char* what;
        double fx;
        double fy;
        int size;
    };
    // The new size is 12 times the smaller of |fx| and |fy|, cut to a whole number and then raised
    // to at least 1. So 1.05 gives 12.6 and stays 12, 0.975 gives 11.7 and becomes 11, and 0.08
    // gives 0.96, which would be 0 without the lower limit.
    const Case cases[] = {
        {"halved", 0.5, 2.0, 6},
        {"5 percent up stays 12", 1.05, 1.05, 12},
        {"4 percent down gives 11", 0.96, 0.96, 11},
        {"30 percent up gives 15", 1.3, 1.3, 15},
        {"2.5 percent down gives 11", 0.975, 0.975, 11},
        {"the smaller factor 1.3 of 1.3 and 2", 2.0, 1.3, 15},
        {"just under 1 point stays 1", 0.08, 0.08, 1},
        {"tiny stays 1 point", 0.01, 0.01, 1},
        {"zero stays 1 point", 0.0, 3.0, 1},
        {"mirrored, same size", -1.0, -1.0, 12},
        {"mirrored in x, half in y", -1.0, 0.5, 6},
        {"mirrored and doubled", -2.0, 2.0, 24},
    };
    for (const Case& c : cases) {
        CMText t(CRectangle(TPosition2D(0.0, 10.0), TPosition2D(20.0, 0.0)), {QStringLiteral("A")},
                 Font(QStringLiteral("宋体"), 12, 0));
        t.Scale(TPosition2D(10.0, 0.0), c.fx, c.fy);
        EXPECT_EQ(t.GetFont()->Size(), c.size) << c.what;
        // Unlike the font size, the corners use both factors with their signs, measured from the
        // base point (10, 0). With fx = 0.5 and fy = 2, p1 goes from (0, 10) to (5, 20).
        EXPECT_POINT_NEAR(t.p1, 10.0 - 10.0 * c.fx, 10.0 * c.fy, c.what);
        EXPECT_POINT_NEAR(t.p2, 10.0 + 10.0 * c.fx, 0.0, c.what);
    }
}

TEST(MultilineText, RotateTurnsTheCorners)
{
    CMText t(CRectangle(TPosition2D(0.0, 10.0), TPosition2D(20.0, 0.0)), {QStringLiteral("A")},
             platform::FontValue());
    // A positive angle turns counterclockwise, taking (x, y) to (-y, x), so p4 goes from (20, 10)
    // to (-10, 20). The corners keep their names, and the box now stands on its side.
    t.Rotate(TPosition2D(0.0, 0.0), PI / 2);
    ExpectCorners(t, {{-10, 0}, {0, 20}, {0, 0}, {-10, 20}}, "quarter turn");
}

// ---------------------------------------------------------------------------
// Records

using textrecords::Bytes;
using textrecords::FontRecord;
using textrecords::kGbkLine;
using textrecords::OldFontRecord;

const QByteArray kGbkMText("\xB6\xE0\xD0\xD0\xCE\xC4\xB1\xBE");  // 多行文本

// The base rectangle's share of a record, filled with the name and type code a text carries. It
// follows the layout number in the layouts that have one.
QByteArray RectanglePart()
{
    return textrecords::RectanglePart(QStringLiteral("多行文本"), 14);
}

QByteArray OldestRectanglePart()
{
    return textrecords::OldestRectanglePart(kGbkMText, 14);
}

// The text's own record fields apart from the font, in the order they are stored. The tests fill
// this by position, and single and scaled are both bool, so swapping them here would still compile
// while changing what the cases mean.
struct TextFields {
    QStringList lines;
    std::int32_t flags;
    bool single;
    bool scaled;
    std::int32_t vertical;
};

// Builds the expected bytes without calling Save: layout number -4, rectangle part, line count,
// lines, font, 32-bit flags, then one byte each for single line, scaling and vertical mode. A
// change to what Save writes has to be matched here and given a new layout number if old files are
// to stay readable.
QByteArray CurrentRecord(const TextFields& f, const platform::FontValue& font)
{
    Bytes b;
    b.I32(-4).Raw(RectanglePart()).I32(f.lines.size());
    for (const QString& line : f.lines)
        b.Text(line);
    return b.Raw(FontRecord(font))
        .I32(f.flags)
        .U8(f.single)
        .U8(f.scaled)
        .U8(static_cast<std::uint8_t>(f.vertical))
        .Get();
}

void ExpectFields(const CMText& t, const TextFields& f, const char* what)
{
    EXPECT_EQ(t.GetLines(), f.lines) << what;
    EXPECT_EQ(t.textFlags, f.flags) << what;
    EXPECT_EQ(t.singleLine, f.single) << what;
    EXPECT_EQ(t.scaleWithDrawing, f.scaled) << what;
    EXPECT_EQ(t.verticalMode, f.vertical) << what;
    EXPECT_EQ(t.GetTypeId(), 14) << what;
    EXPECT_EQ(t.name, QStringLiteral("多行文本")) << what;
    // Layer and corners are not in TextFields; they come from the rectangle part, so checking them
    // shows that the base data was read before the text's own fields.
    EXPECT_EQ(t.layer, 2) << what;
    ExpectCorners(t, {{0, 10}, {100, 0}, {0, 0}, {100, 10}}, what);
}

TEST(MultilineTextRecord, CurrentLayoutReadsAndWritesBackByteForByte)
{
    platform::FontValue font = Font(QStringLiteral("黑体"), 20, 0xFF);
    font.style = platform::FontStyleItalic;
    // The values are picked to be easy to lose: an empty line between two others, and flags with a
    // bit above the low byte. 0x0105 means alignment 1 and flip 1 plus bit 8, which loading and
    // saving must carry along even though the setters would clear it.
    const TextFields fields{{QStringLiteral("AB"), QString(), QStringLiteral("文本")}, 0x0105, true, true, 1};
    const QByteArray record = CurrentRecord(fields, font);

    CMText t;
    platform::BinaryReader in(record);
    t.Load(in);
    // A reader left short of the end would mean a field was skipped, which would shift whatever
    // follows this entity in a larger stream.
    EXPECT_TRUE(in.AtEnd());
    ExpectFields(t, fields, "-4");
    EXPECT_TRUE(support::FontsEqual(*t.GetFont(), font));

    platform::BinaryWriter out;
    t.Save(out);
    EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(record));

    // Only the low byte of verticalMode is stored, and only it is read.
    t.verticalMode = 0x201;
    platform::BinaryWriter high;
    t.Save(high);
    EXPECT_EQ(HexBytes(high.Buffer()), HexBytes(record));
    platform::BinaryReader again(record);
    t.Load(again);
    EXPECT_EQ(t.verticalMode, 0x201);
}

TEST(MultilineTextRecord, OlderLayoutsReadAndWriteBackInTheCurrentOne)
{
    // Flags and the single-line byte directly follow the font in all of these layouts; what
    // differs is what comes before the font and after this tail.
    const QByteArray tail = Bytes().I32(0x0105).U8(1).Get();
    struct Case {
        const char* what;
        QByteArray record;
        TextFields fields;
    };
    // Going back in time, -3 lacks the vertical mode byte, -2 also stores its lines as narrow GBK
    // text, and -1 also lacks the scale byte. The oldest layout has neither a layout number nor a
    // line count, just a single line. The -4 row pairs the current text layout with an old font
    // record, so the two are versioned separately.
    const Case cases[] = {
        {"-3: no vertical mode byte",
         Bytes()
             .I32(-3)
             .Raw(RectanglePart())
             .I32(2)
             .Text(QStringLiteral("AB"))
             .Text(QStringLiteral("CD"))
             .Raw(OldFontRecord())
             .Raw(tail)
             .U8(1)
             .Get(),
         {{QStringLiteral("AB"), QStringLiteral("CD")}, 0x0105, true, true, 0}},
        {"-2: narrow lines",
         Bytes()
             .I32(-2)
             .Raw(RectanglePart())
             .I32(2)
             .Narrow(kGbkLine)
             .Narrow("x")
             .Raw(OldFontRecord())
             .Raw(tail)
             .U8(1)
             .Get(),
         {{QStringLiteral("一行"), QStringLiteral("x")}, 0x0105, true, true, 0}},
        {"-2: no lines", Bytes().I32(-2).Raw(RectanglePart()).I32(0).Raw(OldFontRecord()).Raw(tail).U8(0).Get(),
         {{}, 0x0105, true, false, 0}},
        {"-1: no scale byte",
         Bytes().I32(-1).Raw(RectanglePart()).I32(1).Narrow(kGbkLine).Raw(OldFontRecord()).Raw(tail).Get(),
         {{QStringLiteral("一行")}, 0x0105, true, false, 0}},
        {"oldest: one narrow line",
         Bytes().Raw(OldestRectanglePart()).Narrow(kGbkLine).Raw(OldFontRecord()).Raw(tail).Get(),
         {{QStringLiteral("一行")}, 0x0105, true, false, 0}},
        {"-4: zero lines",
         Bytes().I32(-4).Raw(RectanglePart()).I32(0).Raw(OldFontRecord()).Raw(tail).U8(0).U8(3).Get(),
         {{}, 0x0105, true, false, 3}},
    };
    for (const Case& c : cases) {
        // A fresh text is made for each row because fields missing from a layout are not touched
        // by Load; the expected 0 and false for them are the constructor's defaults.
        const std::unique_ptr<CEntity> made = CreateEntityByType(14);
        auto& t = dynamic_cast<CMText&>(*made);
        platform::BinaryReader in(c.record);
        t.Load(in);
        EXPECT_TRUE(in.AtEnd()) << c.what;
        ExpectFields(t, c.fields, c.what);
        EXPECT_EQ(t.GetFont()->name, QStringLiteral("宋体")) << c.what;
        EXPECT_EQ(t.GetFont()->Size(), 14) << c.what;
        EXPECT_EQ(t.GetFont()->color, 0xFFu) << c.what;

        platform::BinaryWriter out;
        t.Save(out);
        // Whatever layout was read, saving gives the -4 layout, with the font rewritten from its
        // loaded value instead of its old bytes.
        EXPECT_EQ(HexBytes(out.Buffer()), HexBytes(CurrentRecord(c.fields, *t.GetFont()))) << c.what;
    }
}

// Load assigns what the record contains and resets nothing else. Loading an old record into a text
// that was already in use therefore leaves its earlier vertical mode and scaling in place.
TEST(MultilineTextRecord, LayoutsWithoutAFieldKeepItsValue)
{
    const QByteArray record =
        Bytes().I32(-1).Raw(RectanglePart()).I32(1).Narrow("x").Raw(OldFontRecord()).I32(0).U8(0).Get();
    CMText t;
    t.verticalMode = 1;
    t.scaleWithDrawing = true;
    platform::BinaryReader in(record);
    t.Load(in);
    EXPECT_EQ(t.verticalMode, 1);
    EXPECT_TRUE(t.scaleWithDrawing);
    EXPECT_EQ(t.GetLines(), QStringList{QStringLiteral("x")});
}

TEST(MultilineTextRecord, DamagedRecordsAreReadErrors)
{
    const QByteArray whole = CurrentRecord({{QStringLiteral("AB")}, 0, false, false, 0}, platform::FontValue());
    struct Case {
        const char* what;
        QByteArray record;
    };
    // The second cut keeps the layout number (4 bytes), the rectangle part, the line count (4
    // bytes) and 2 bytes of the first line. The last three rows carry counts that are negative or
    // far beyond the data that follows, and these must end in a ReadError too.
    const Case cases[] = {
        {"cut before the last byte", whole.left(whole.size() - 1)},
        {"cut inside the lines", whole.left(4 + RectanglePart().size() + 6)},
        {"negative narrow line count", Bytes().I32(-2).Raw(RectanglePart()).I32(-1).Get()},
        {"impossible narrow line count", Bytes().I32(-2).Raw(RectanglePart()).I32(1000).Narrow("x").Get()},
        {"impossible line count", Bytes().I32(-4).Raw(RectanglePart()).I32(0x7FFFFFFF).Get()},
    };
    for (const Case& c : cases) {
        CMText t;
        platform::BinaryReader in(c.record);
        EXPECT_THROW(t.Load(in), platform::ReadError) << c.what;
    }
}

TEST(MultilineTextRecord, SurvivesAListWithItsTypeCode)
{
    const CMText sample = Sample();
    platform::BinaryWriter out;
    WriteEntityWithType(out, sample);
    // The first 12 bytes are three integers: the type code 14 written by WriteEntityWithType, the
    // text's layout number -4, and the -1 that opens the rectangle part. ReadEntityWithType needs
    // the leading code to know which entity to create before loading it.
    EXPECT_EQ(HexBytes(out.Buffer().left(12)), HexBytes(Bytes().I32(14).I32(-4).I32(-1).Get()));
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    ASSERT_NE(dynamic_cast<CMText*>(read.get()), nullptr);
    EXPECT_TRUE(read->IsEqual(sample));
    EXPECT_TRUE(in.AtEnd());
}

}  // namespace

namespace {

// A text taken to no width (or no height) by one grip drag and dragged on
// by the next reads as the text drawn where it lands, and keeps its turn: a
// text mirrored across its lines (flipped) stays so. The side without
// length has no direction of its own to compare with.
TEST(MultilineTextGrips, DragsOnFromNoWidthOrHeightKeepTheTextsTurn)
{
    platform::ImageCanvas canvas{10, 10};
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 96 / 25.4, 1.0, 100, 100, 0, 0);
    struct Drag {
        TPosition2D from, to;
    };
    // The expected corners follow one rule: p1 has the smaller x, and p1.y lies above p2.y for a
    // normal text but below it for a flipped one. Dragging from x = 0 to 50 therefore gives p1 (0,
    // 40) and p2 (50, 0), and the flipped case gives (0, -40) and (50, 0).
    const struct {
        const char* what;
        bool flipped;
        Drag first, then;
        Points corners;  // p1, p2, p3, p4
    } cases[] = {
        {"no width, left side rightwards", false, {{80, 20}, {0, 20}}, {{0, 20}, {50, 20}},
         {{0, 40}, {50, 0}, {0, 0}, {50, 40}}},
        {"no width, left side leftwards", false, {{80, 20}, {0, 20}}, {{0, 20}, {-50, 20}},
         {{-50, 40}, {0, 0}, {-50, 0}, {0, 40}}},
        {"no height, top side downwards", false, {{40, 0}, {40, 40}}, {{40, 40}, {40, -30}},
         {{0, 40}, {80, -30}, {0, -30}, {80, 40}}},
        {"no height, top side upwards", false, {{40, 0}, {40, 40}}, {{40, 40}, {40, 90}},
         {{0, 90}, {80, 40}, {0, 40}, {80, 90}}},
        {"flipped, no width, left side rightwards", true, {{80, -20}, {0, -20}}, {{0, -20}, {50, -20}},
         {{0, -40}, {50, 0}, {0, 0}, {50, -40}}},
        {"flipped, no width, left side leftwards", true, {{80, -20}, {0, -20}}, {{0, -20}, {-50, -20}},
         {{-50, -40}, {0, 0}, {-50, 0}, {0, -40}}},
        {"flipped, no height, top side upwards", true, {{40, 0}, {40, -40}}, {{40, -40}, {40, 30}},
         {{0, -40}, {80, 30}, {0, 30}, {80, -40}}},
        {"flipped, no height, top side downwards", true, {{40, 0}, {40, -40}}, {{40, -40}, {40, -80}},
         {{0, -80}, {80, -40}, {0, -40}, {80, -80}}},
    };
    for (const auto& c : cases) {
        CMText text(CRectangle(TPosition2D(0, 40), TPosition2D(80, 0)), QStringList{QStringLiteral("文本")},
                    platform::FontValue());
        // Mirroring across the x axis sets the flip and moves the box to y from -40 to 0, which is
        // why the flipped rows drag at negative y.
        if (c.flipped)
            text.Mirror(TPosition2D(0, 0), TPosition2D(1, 0));
        ASSERT_EQ(text.IsFlipped(), c.flipped) << c.what;
        text.MoveGrip(mode, c.first.from, c.first.to, 1);
        // Confirms that the first drag really flattened the box; otherwise the second would be an
        // ordinary resize and prove nothing. The limit allows for a tiny remainder, and the corner
        // checks below use a wider tolerance than ExpectCorners for the same reason.
        ASSERT_TRUE(text.Width() < 1e-6 || text.Height() < 1e-6) << c.what;
        text.MoveGrip(mode, c.then.from, c.then.to, 1);
        const Points got{text.p1, text.p2, text.p3, text.p4};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(got[i].x, c.corners[i].x, 1e-5) << c.what << ", corner " << i;
            EXPECT_NEAR(got[i].y, c.corners[i].y, 1e-5) << c.what << ", corner " << i;
        }
        EXPECT_EQ(text.IsFlipped(), c.flipped) << c.what;
    }
}

}  // namespace
