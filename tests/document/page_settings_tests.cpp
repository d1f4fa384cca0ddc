/*
 * Holds the page settings to their defaults and to the bytes of their saved record. A record is
 * four little-endian 32-bit numbers (version, paper id, orientation, count of UTF-16 units), then
 * the units and a two-byte zero, both left out when the count is 0. Expected bytes are written by
 * hand, so saving and loading are each checked against the format and not just against each other.
 * The later tests load changed or damaged records and check how much is consumed and that a failed
 * load leaves the settings alone.
 */
#include <gtest/gtest.h>

#include "document/page_settings.h"
#include "test_support.h"

using platform::BinaryReader;
using platform::BinaryWriter;
using platform::ReadError;
using testsupport::BytesFromHex;
using testsupport::HexBytes;

// GoogleTest looks this up through the argument's namespace, so it would not be found inside the
// unnamed namespace below.
static void PrintTo(const KvPrintDevMode& mode, std::ostream* os)
{
    *os << "{" << mode.paperId << ", " << mode.orientation << ", \"" << mode.paperName.toStdString()
        << "\"}";
}

namespace {

KvPrintDevMode Mode(int paperId, int orientation, const QString& name)
{
    KvPrintDevMode mode;
    mode.Set(paperId, orientation, name);
    return mode;
}

struct RecordCase {
    const char* name;
    KvPrintDevMode mode;
    // Compared as text with HexBytes, so case and spacing must match its output exactly.
    const char* hex;
};

// In the last case 260 is 0x104, stored as 04 01 00 00, and the name counts 5 units: three Chinese
// characters, a space and B. The terminator is not counted.
const RecordCase kRecordCases[] = {
    {"drawing default", KvPrintDevMode(),
     "00 00 00 00 09 00 00 00 01 00 00 00 02 00 00 00 41 00 34 00 00 00"},
    {"no paper, empty name", Mode(-1, 0, QString()),
     "00 00 00 00 ff ff ff ff 00 00 00 00 00 00 00 00"},
    {"printer form name", Mode(260, 0, QStringLiteral("自定义 B")),
     "00 00 00 00 04 01 00 00 00 00 00 00 05 00 00 00 ea 81 9a 5b 49 4e 20 00 42 00 00 00"},
};

}  // namespace

TEST(PageSettings, DefaultsOfADrawing)
{
    const KvPrintDevMode mode;
    EXPECT_EQ(mode.paperId, 9);
    EXPECT_EQ(mode.orientation, 1);
    EXPECT_EQ(mode.paperName, QStringLiteral("A4"));
}

TEST(PageSettings, SetAndAssignCopyAllThreeFields)
{
    KvPrintDevMode a;
    a.Set(8, 0, QStringLiteral("A3"));
    EXPECT_EQ(a, Mode(8, 0, QStringLiteral("A3")));
    KvPrintDevMode b;
    b.Assign(a);
    EXPECT_EQ(b.paperId, 8);
    EXPECT_EQ(b.orientation, 0);
    EXPECT_EQ(b.paperName, QStringLiteral("A3"));
}

TEST(PageSettings, RecordBytesAndRoundTrip)
{
    for (const RecordCase& c : kRecordCases) {
        SCOPED_TRACE(c.name);
        BinaryWriter out;
        SavePrintDevMode(c.mode, out);
        EXPECT_EQ(HexBytes(out.Buffer()), c.hex);

        // Read from the hand-built bytes, followed by a marker that must stay.
        BinaryReader in(BytesFromHex(c.hex) + BytesFromHex("5a 5a"));
        // Starts from values that differ from each case, so a field the load skipped would show.
        KvPrintDevMode read = Mode(1, 7, QStringLiteral("old"));
        LoadPrintDevMode(read, in);
        EXPECT_EQ(read, c.mode);
        EXPECT_EQ(in.Remaining(), 2);

        BinaryWriter again;
        SavePrintDevMode(read, again);
        EXPECT_EQ(again.Buffer(), out.Buffer());
    }
}

TEST(PageSettings, LaterVersionStillReadsTheThreeFields)
{
    BinaryReader in(BytesFromHex("03 00 00 00 08 00 00 00 00 00 00 00 02 00 00 00 41 00 33 00 00 00"));
    KvPrintDevMode mode;
    LoadPrintDevMode(mode, in);
    EXPECT_EQ(mode, Mode(8, 0, QStringLiteral("A3")));
    EXPECT_TRUE(in.AtEnd());
}

TEST(PageSettings, NegativeVersionEndsTheRecordWithFieldsUnchanged)
{
    // Only the version is consumed; what follows belongs to the next record.
    BinaryReader in(BytesFromHex("ff ff ff ff 08 00 00 00"));
    KvPrintDevMode mode = Mode(11, 0, QStringLiteral("A5"));
    LoadPrintDevMode(mode, in);
    EXPECT_EQ(mode, Mode(11, 0, QStringLiteral("A5")));
    EXPECT_EQ(in.Position(), 4);
    EXPECT_EQ(in.ReadInt32(), 8);
}

TEST(PageSettings, EveryShortRecordIsAReadErrorAndLeavesTheSettings)
{
    const QByteArray full =
        BytesFromHex("00 00 00 00 08 00 00 00 00 00 00 00 02 00 00 00 41 00 33 00 00 00");
    // The full record has 22 bytes, so sizes 0 to 21 are tried. At 12 the id 8 and orientation 0
    // can already be read, yet the settings must still be the defaults: nothing may be stored
    // before the whole record is in.
    for (qsizetype size = 0; size < full.size(); ++size) {
        SCOPED_TRACE(size);
        BinaryReader in(full.left(size));
        KvPrintDevMode mode;
        EXPECT_THROW(LoadPrintDevMode(mode, in), ReadError);
        EXPECT_EQ(mode, KvPrintDevMode());
    }
}

TEST(PageSettings, ImpossibleNameCountsAreReadErrors)
{
    const char* const damaged[] = {
        // negative count
        "00 00 00 00 09 00 00 00 01 00 00 00 fe ff ff ff 41 00 00 00",
        // count far beyond the bytes left
        "00 00 00 00 09 00 00 00 01 00 00 00 ff ff ff 7f 41 00 00 00",
        // units there but no room for the terminator
        "00 00 00 00 09 00 00 00 01 00 00 00 02 00 00 00 41 00 34 00",
    };
    for (const char* hex : damaged) {
        SCOPED_TRACE(hex);
        BinaryReader in(BytesFromHex(hex));
        KvPrintDevMode mode = Mode(8, 0, QStringLiteral("A3"));
        EXPECT_THROW(LoadPrintDevMode(mode, in), ReadError);
        EXPECT_EQ(mode, Mode(8, 0, QStringLiteral("A3")));
    }
}
