/*
 * Checks the brush as a data object: what its copies own, what counts as equal, and how it is
 * stored as bytes. The ownership tests compare probe::g_alive, a count of live probe shapes, with
 * a baseline taken earlier in the same test. The record tests save into a BinaryWriter and compare
 * its buffer or load from it, or feed Load bytes written out by hand. Tests that save or load
 * pattern entities keep a ProbeRegistration alive until they end.
 */
#include <gtest/gtest.h>

#include "entity/custom_brush.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"
#include "probe_entities.h"
#include "test_support.h"

using probe::ProbeShape;
using testsupport::BytesFromHex;
using testsupport::HexBytes;

namespace {

// The cast is unchecked, so the pointer must be non-null and really hold a ProbeShape.
const ProbeShape& Shape(const std::unique_ptr<CEntity>& e)
{
    return static_cast<const ProbeShape&>(*e);
}

TEST(CustomBrush, StartsWithBlackOnWhiteAndNoPattern)
{
    const TKvCusBrush brush;
    EXPECT_EQ(brush.foreground, 0u);
    EXPECT_EQ(brush.background, 0xFFFFFFu);
    EXPECT_TRUE(brush.pattern.empty());
    EXPECT_TRUE(brush.ClonePattern().empty());
}

TEST(CustomBrush, CloneAndCopyFromCopyBothColoursAndEveryEntity)
{
    const auto source = probe::MakeBrush(1, 2, 0x0000FF, 0x00FF00);
    const auto second = probe::MakeShape(3, 4);
    source->pattern.push_back(second->Clone());

    const std::unique_ptr<TKvCusBrush> clone = source->Clone();
    EXPECT_EQ(clone->foreground, 0x0000FFu);
    EXPECT_EQ(clone->background, 0x00FF00u);
    ASSERT_EQ(clone->pattern.size(), 2u);
    // Different addresses show a deep copy; the points below show that values and order came
    // along.
    EXPECT_NE(clone->pattern[0].get(), source->pattern[0].get());
    EXPECT_EQ(Shape(clone->pattern[0]).point, TPosition2D(1.0, 2.0));
    EXPECT_EQ(Shape(clone->pattern[1]).point, TPosition2D(3.0, 4.0));

    // CopyFrom replaces what was there.
    const int before = probe::g_alive;
    TKvCusBrush target;
    target.pattern.push_back(probe::MakeShape(9, 9));
    target.pattern.push_back(probe::MakeShape(9, 9));
    target.pattern.push_back(probe::MakeShape(9, 9));
    target.CopyFrom(*source);
    // The three old shapes are gone and two clones took their place. Appending instead of
    // replacing would give before + 5.
    EXPECT_EQ(probe::g_alive, before + 2);
    EXPECT_EQ(target.background, 0x00FF00u);
    EXPECT_TRUE(target.IsEqual(*source));

    // Copying onto itself must keep both entities; clearing the pattern before reading the source
    // would leave none.
    target.CopyFrom(target);
    EXPECT_EQ(target.pattern.size(), 2u);
}

TEST(CustomBrush, EqualityIsThePatternInOrderNotTheColours)
{
    const auto a = probe::MakeBrush(1, 1, 0, 0xFFFFFF);
    const auto b = probe::MakeBrush(1, 1, 0xFF, 0x00FF00);
    EXPECT_TRUE(a->IsEqual(*b));

    a->pattern.push_back(probe::MakeShape(2, 2));
    EXPECT_FALSE(a->IsEqual(*b));
    // Now a holds (1,1), (2,2) and b holds (2,2), (1,1).
    b->pattern.insert(b->pattern.begin(), probe::MakeShape(2, 2));
    EXPECT_FALSE(a->IsEqual(*b));  // same entities, other order
    EXPECT_TRUE(TKvCusBrush().IsEqual(TKvCusBrush()));
}

TEST(CustomBrush, ClonesWhatItIsGivenAndDeletesOnlyItsOwn)
{
    const int before = probe::g_alive;
    {
        std::vector<std::unique_ptr<CEntity>> owned;
        owned.push_back(probe::MakeShape(1, 1));
        owned.push_back(probe::MakeShape(2, 2));
        {
            TKvCusBrush brush(owned);
            EXPECT_EQ(brush.pattern.size(), 2u);
            // Two shapes still belong to the vector and two clones to the brush.
            EXPECT_EQ(probe::g_alive, before + 4);

            // Moved off the defaults first, so the checks below can show that AddClones resets
            // both colours while the pattern grows from 2 to 3.
            brush.foreground = 0xFF;
            brush.background = 0;
            const CEntity* more[] = {owned[1].get()};
            brush.AddClones(more);
            EXPECT_EQ(brush.foreground, 0u);
            EXPECT_EQ(brush.background, 0xFFFFFFu);
            ASSERT_EQ(brush.pattern.size(), 3u);
            EXPECT_EQ(Shape(brush.pattern[2]).point, TPosition2D(2.0, 2.0));

            std::vector<std::unique_ptr<CEntity>> back = brush.ClonePattern();
            ASSERT_EQ(back.size(), 3u);
            EXPECT_NE(back[0].get(), brush.pattern[0].get());
            EXPECT_EQ(Shape(back[1]).point, TPosition2D(2.0, 2.0));
        }
        // The brush's three clones and the three in back died with the inner scope, leaving the
        // two in owned.
        EXPECT_EQ(probe::g_alive, before + 2);
        EXPECT_EQ(Shape(owned[0]).point, TPosition2D(1.0, 1.0));
    }
    EXPECT_EQ(probe::g_alive, before);
}

TEST(CustomBrushRecord, DefaultBrushIsSixteenBytes)
{
    platform::BinaryWriter out;
    TKvCusBrush().Save(out);
    // Four 32-bit fields, low byte first: version, foreground, background (0x00FFFFFF) and entry
    // count.
    EXPECT_EQ(HexBytes(out.Buffer()), "00 00 00 00 00 00 00 00 ff ff ff 00 00 00 00 00");
}

TEST(CustomBrushRecord, PatternEntriesAreTypeCodeAndRecord)
{
    const probe::ProbeRegistration registered;
    const auto brush = probe::MakeBrush(1, 2, 0x0000FF, 0x00FF00);

    platform::BinaryWriter out;
    brush->Save(out);
    platform::BinaryWriter shape;
    brush->pattern[0]->Save(shape);
    // After the 16-byte header with count 1 comes type code 2, then exactly the bytes the shape's
    // own Save writes.
    EXPECT_EQ(HexBytes(out.Buffer()),
              HexBytes(BytesFromHex("00000000 ff000000 00ff0000 01000000 02000000") + shape.Buffer()));

    platform::BinaryReader in(out.Buffer());
    TKvCusBrush read;
    read.Load(in);
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(read.foreground, 0x0000FFu);
    EXPECT_EQ(read.background, 0x00FF00u);
    EXPECT_TRUE(read.IsEqual(*brush));
}

TEST(CustomBrushRecord, VersionIsIgnoredAndCountsUpToZeroReadNothing)
{
    struct Case {
        const char* bytes;
        platform::TColor background;
    };
    // The count is signed: these are 0, -5 and the lowest 32-bit value. Bytes 12 34 56 00 read as
    // 0x563412.
    const Case cases[] = {
        {"07000000 00000000 123456 00 00000000", 0x563412},
        {"ffffffff 00000000 ffffff 00 fbffffff", 0xFFFFFF},
        {"00000000 00000000 000000 00 00000080", 0x000000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        // The extra byte would be consumed by a Load that tried to read an entry; the position
        // must stop at 16.
        platform::BinaryReader in(BytesFromHex(c.bytes) + BytesFromHex("aa"));
        TKvCusBrush brush;
        brush.Load(in);
        EXPECT_EQ(brush.background, c.background);
        EXPECT_TRUE(brush.pattern.empty());
        EXPECT_EQ(in.Position(), 16);
    }
}

TEST(CustomBrushRecord, LoadAppendsToThePattern)
{
    const probe::ProbeRegistration registered;
    platform::BinaryWriter out;
    probe::MakeBrush(5, 5, 0, 0)->Save(out);
    TKvCusBrush brush;
    // Unlike CopyFrom, Load keeps what is there, so the stored shape lands at index 1.
    brush.pattern.push_back(probe::MakeShape(1, 1));
    platform::BinaryReader in(out.Buffer());
    brush.Load(in);
    ASSERT_EQ(brush.pattern.size(), 2u);
    EXPECT_EQ(Shape(brush.pattern[1]).point, TPosition2D(5.0, 5.0));
}

TEST(CustomBrushRecord, DamagedPatternsAreReadErrors)
{
    const probe::ProbeRegistration registered;
    platform::BinaryWriter shape;
    WriteEntityWithType(shape, *probe::MakeShape(1, 1));
    const QByteArray oneEntry = shape.Buffer();

    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The huge count is 2147483647. In the two code cases mid(4) drops the real type code so that
    // 27 or 26 can stand before an otherwise intact record.
    const Case cases[] = {
        // Two entries announced, one stored.
        {"count beyond the bytes left", BytesFromHex("00000000 00000000 ffffff00 02000000") + oneEntry},
        {"huge count", BytesFromHex("00000000 00000000 ffffff00 ffffff7f") + oneEntry},
        {"table cell code", BytesFromHex("00000000 00000000 ffffff00 01000000 1b000000") + oneEntry.mid(4)},
        {"code without a class", BytesFromHex("00000000 00000000 ffffff00 01000000 1a000000") + oneEntry.mid(4)},
        {"entity cut short", BytesFromHex("00000000 00000000 ffffff00 01000000") + oneEntry.chopped(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::BinaryReader in(c.bytes);
        TKvCusBrush brush;
        EXPECT_THROW(brush.Load(in), platform::ReadError);
    }
}

}  // namespace
