/*
 * Checks how a drawing travels between memory and disk: exact bytes, round trips, older layouts,
 * damaged input and failing writes. A typical test fills a drawing, turns it into bytes with
 * RecordOf or SaveToFile, patches or rebuilds those bytes, and loads them into a second drawing
 * whose record is compared with the first. Comparing whole records catches a lost value even when
 * no check names it. Several patch offsets are worked out from the content FillDrawing sets, so a
 * change there can move them. Files live in a temporary folder owned by the fixture.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <limits>
#include <memory>

#include "document/drawing.h"
#include "entity/entity_factory.h"
#include "entity/rectangle.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "platform/text_codec.h"
#include "support/string_records.h"
#include "test_support.h"

namespace {

using testsupport::BytesFromHex;
using testsupport::HexBytes;

// The default settings block, field by field.
const char* const kDefaultSettingsHex =
    "09 00 00 00  01 00 00 00  00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 f0 3f  00 00 00 00 00 00 59 40"
    "01 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 24 40  00 00 00 00 00 00 24 40"
    "c0 c0 c0 00  02 00 00 00  01 00 00 00  05 00 00 00"
    "0a 00 00 00  14 00 00 00  0a 00 00 00  0a 00 00 00"
    "00 00 00 00  00 00 00 00";

// An unreadable file gives an empty array instead of a test failure, so a caller notices it when
// the bytes differ from the expected ones.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// The ASSERT macros leave a function with a plain return, so this must stay void. A failed write
// ends only this helper: the calling test is marked failed but goes on.
void WriteAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Gives the same bytes SaveToFile puts on disk, but without a file and without touching the path
// or the modified mark. That makes it usable as a snapshot before and after an operation.
QByteArray RecordOf(const Tpmtgra& drawing)
{
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    return out.Buffer();
}

CEntity* AddRect(Tpmtgra& drawing, double x1, double y1, double x2, double y2, int layer)
{
    auto rect = std::make_unique<CRectangle>(TPosition2D(x1, y1), TPosition2D(x2, y2));
    rect->layer = layer;
    // The pointer is taken before the move, because the unique_ptr is null afterwards. The drawing
    // owns the rectangle, so the pointer is good only as long as the drawing keeps it.
    CEntity* raw = rect.get();
    drawing.AddEntity(std::move(rect));
    return raw;
}

// A drawing that differs from the defaults everywhere the file reaches.
void FillDrawing(Tpmtgra& d)
{
    d.pageWidth = 420.0;
    d.pageHeight = 297.0;
    d.pageColor = 0x00102030;
    // Three characters, so the stored text takes 4 + 3 * 2 + 2 = 12 bytes. The damaged file test
    // has that 12 written into its layer count offset; change both together.
    d.unitText = QStringLiteral("某单位");
    d.settings.drawingScale = 2.5;
    d.settings.gridShown = 0;
    d.settings.gridX = 5.0;
    d.settings.gridColor = 0x00123456;
    d.settings.marginLeft = 25;
    d.settings.frameColor = 0x000000FF;
    // A non-zero reserved byte shows that a round trip carries bytes to which the program gives no
    // meaning here.
    d.settings.reserved1[3] = 7;
    d.layers.push_back({QStringLiteral("隐藏"), 3});
    // Not one of the known state texts. It must come back unchanged as text while GetStateCode
    // treats the layer as editable.
    d.layers.push_back({QStringLiteral("whatever"), 1});
    d.layers.push_back({QStringLiteral("可编辑"), 0});
    // The three rectangles differ in coordinates and layer. So each record's bytes can be found on
    // their own, and a changed order shows up in the layer numbers 0, 3, 1.
    AddRect(d, 0, 0, 10, 10, 0);
    AddRect(d, 5, 5, 50, 40, 3);
    AddRect(d, -1, -2, 3, 4, 1);
    d.titleBlock.AddRow(7.5);
    d.countersignTable.AddCol(33.0);
    d.SetPrintDevMode(KvPrintDevMode{8, 0, QStringLiteral("A3")});
}

// Hand-built older layout: version, sheet, narrow unit text, settings,
// layers from 1.2, entities, tables above 1.9.
QByteArray OldFile(double version, const Tpmtgra& content)
{
    platform::BinaryWriter out;
    out.WriteDouble(version);
    // No sub-version stands between version and sheet in this layout, so the width starts at byte
    // 8, where the current layout has it at 12.
    out.WriteDouble(content.pageWidth);
    out.WriteDouble(content.pageHeight);
    out.WriteInt32(std::int32_t(content.pageColor));
    support::WriteAnsiString(out, platform::ToCodePage936(content.unitText));
    // The settings of the content are ignored and the default block is written, which is why a
    // test expects default settings after loading.
    out.WriteBytes(BytesFromHex(kDefaultSettingsHex));
    // The two limits differ in kind: 1.2 itself already has layers, while 1.9 itself still has no
    // tables.
    if (version >= 1.2) {
        out.WriteInt32(std::int32_t(content.layers.size()));
        for (const Tgralayer& layer : content.layers)
            layer.Save(out);
    }
    out.WriteInt32(content.GetCount());
    for (const auto& e : content.Entities())
        WriteEntityWithType(out, *e);
    if (version > 1.9) {
        content.titleBlock.Save(out);
        content.countersignTable.Save(out);
    }
    return out.Buffer();
}

class DrawingFile : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so the same file name in two tests never
    // meets, and the folder goes away with the fixture.
    QString Path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    QTemporaryDir dir;
};

TEST_F(DrawingFile, NewDrawingSavedAtOnceGivesTheExactBytes)
{
    Tpmtgra drawing;
    drawing.modified = true;
    const QString path = Path("new.pmt");
    ASSERT_TRUE(drawing.SaveToFile(path));
    EXPECT_EQ(drawing.filePath, path);
    EXPECT_TRUE(drawing.hasFile);
    EXPECT_FALSE(drawing.modified);

    // The tables come from their own writer; everything else by hand.
    Tpmtgra defaults;
    platform::BinaryWriter tables;
    defaults.titleBlock.Save(tables);
    defaults.countersignTable.Save(tables);

    // In order: version 3.0, sub-version 0, a sheet of 297 by 210, white, and an empty unit text.
    // The empty text is just its four-byte length of zero, with no terminator, unlike a text that
    // has characters.
    QByteArray expected = BytesFromHex(
        "00 00 00 00 00 00 08 40  00 00 00 00"
        "00 00 00 00 00 90 72 40  00 00 00 00 00 40 6a 40"
        "ff ff ff 00  00 00 00 00");
    expected += BytesFromHex(kDefaultSettingsHex);
    // Layer count and entity count, both zero, with nothing after either of them.
    expected += BytesFromHex("00 00 00 00  00 00 00 00");
    expected += tables.Buffer();
    // The print settings close the file. Their text is stored as length 2, the UTF-16 units of A4
    // and a two-byte terminator that the length does not count.
    expected += BytesFromHex("00 00 00 00  09 00 00 00  01 00 00 00  02 00 00 00 41 00 34 00 00 00");
    EXPECT_EQ(HexBytes(ReadAll(path)), HexBytes(expected));
}

TEST_F(DrawingFile, SaveThenLoadKeepsEveryByte)
{
    Tpmtgra original;
    FillDrawing(original);
    const QString first = Path("first.pmt");
    ASSERT_TRUE(original.SaveToFile(first));

    Tpmtgra loaded;
    AddRect(loaded, 1, 1, 2, 2, 9);  // replaced by the file
    loaded.modified = true;
    // A result of 1 means the file was read. The load replaces the rectangle added above and
    // clears the modified mark.
    ASSERT_EQ(loaded.LoadFromFile(first), 1);
    EXPECT_EQ(loaded.filePath, first);
    EXPECT_TRUE(loaded.hasFile);
    EXPECT_FALSE(loaded.modified);
    EXPECT_EQ(loaded.layers, original.layers);
    EXPECT_EQ(loaded.layers[1].GetStateCode(), LayerEditable);
    EXPECT_EQ(loaded.settings, original.settings);
    EXPECT_EQ(loaded.printDevMode, original.printDevMode);
    EXPECT_EQ(loaded.unitText, original.unitText);
    ASSERT_EQ(loaded.GetCount(), 3);
    EXPECT_EQ(loaded.Entities()[1]->layer, 3);

    // Saving the loaded drawing again covers what the checks above do not name, such as the tables
    // and the page colour.
    const QString second = Path("second.pmt");
    ASSERT_TRUE(loaded.SaveToFile(second));
    EXPECT_EQ(HexBytes(ReadAll(second)), HexBytes(ReadAll(first)));
}

// Two type codes are involved: the list code decides which class is built, and the id inside the
// record is plain data that is kept. Saving must write the list code from the class; taking it
// from the stored id would make the next load build a group from a rectangle's bytes.
TEST_F(DrawingFile, RecordWithAnotherStoredTypeIdSavesReadably)
{
    // The first rectangle's record says it is a group; the list code in front
    // of it still says rectangle.
    Tpmtgra source;
    FillDrawing(source);
    const QByteArray valid = RecordOf(source);
    const CEntity& first = *source.Entities()[0];
    platform::BinaryWriter normal;
    first.Save(normal);
    std::unique_ptr<CEntity> relabelled = first.Clone();
    relabelled->SetTypeId(EtZuhe);
    platform::BinaryWriter damaged;
    relabelled->Save(damaged);
    // The bytes must occur exactly once, since replace swaps every occurrence and a second hit
    // would damage another part of the file.
    ASSERT_EQ(valid.count(normal.Buffer()), 1);
    const QByteArray file = QByteArray(valid).replace(normal.Buffer(), damaged.Buffer());
    const QString path = Path("relabelled.pmt");
    WriteAll(path, file);

    Tpmtgra loaded;
    ASSERT_EQ(loaded.LoadFromFile(path), 1);
    ASSERT_TRUE(loaded.SaveToFile(path));
    EXPECT_EQ(HexBytes(ReadAll(path)), HexBytes(file));
    Tpmtgra again;
    ASSERT_EQ(again.LoadFromFile(path), 1);
    ASSERT_EQ(again.GetCount(), 3);
    // The object is still a rectangle although its stored id says group, and this holds after a
    // second load too.
    EXPECT_NE(dynamic_cast<const CRectangle*>(again.Entities()[0].get()), nullptr);
    EXPECT_EQ(again.Entities()[0]->GetTypeId(), EtZuhe);
}

TEST_F(DrawingFile, SaveReplacesAnExistingFile)
{
    const QString path = Path("x.pmt");
    WriteAll(path, QByteArray(5000, 'z'));
    Tpmtgra drawing;
    ASSERT_TRUE(drawing.SaveToFile(path));
    // Equality with the whole record also rules out a tail of the old 5000 bytes behind the new
    // content.
    EXPECT_EQ(ReadAll(path), RecordOf(drawing));
}

TEST_F(DrawingFile, OlderVersionsReadFromHandBuiltBytes)
{
    Tpmtgra content;
    content.pageWidth = 100.0;
    content.pageHeight = 50.0;
    content.pageColor = 0x00ABCDEF;
    content.unitText = QStringLiteral("单位");
    content.layers.push_back({QStringLiteral("只显示"), 2});
    AddRect(content, 0, 0, 4, 4, 2);
    AddRect(content, 1, 1, 8, 8, 0);
    content.titleBlock.AddRow(9.0);
    const Tpmtgra defaults;

    struct Case {
        double version;
        bool layers;
        bool tables;
    };
    // The versions sit on both sides of each limit: 1.0 has no layers and 1.2 is the first with
    // them, 1.9 is the last without tables and 2.0 has them. 2.9 is still read in the older
    // layout.
    for (const Case c : {Case{1.0, false, false}, Case{1.2, true, false}, Case{1.5, true, false},
                         Case{1.9, true, false}, Case{2.0, true, true}, Case{2.9, true, true}}) {
        SCOPED_TRACE(c.version);
        const QString path = Path("old.pmt");
        WriteAll(path, OldFile(c.version, content));
        Tpmtgra d;
        ASSERT_EQ(d.LoadFromFile(path), 1);
        EXPECT_EQ(d.pageWidth, 100.0);
        EXPECT_EQ(d.pageHeight, 50.0);
        EXPECT_EQ(d.pageColor, 0x00ABCDEFu);
        EXPECT_EQ(d.unitText, content.unitText);
        EXPECT_EQ(d.settings, TDrawingSettings{});
        EXPECT_EQ(d.layers, c.layers ? content.layers : std::vector<Tgralayer>{});
        ASSERT_EQ(d.GetCount(), 2);
        EXPECT_EQ(d.Entities()[0]->layer, 2);
        // The older layout stores no print settings, so these values must come from the load
        // itself.
        EXPECT_EQ(d.printDevMode, (KvPrintDevMode{9, 1, QString()}));
        // When the version carries no tables, the title block must equal that of a fresh drawing,
        // not the one with the extra row in content.
        const TPmtGrid& expectedTitle = c.tables ? content.titleBlock : defaults.titleBlock;
        platform::BinaryWriter a, b;
        d.titleBlock.Save(a);
        expectedTitle.Save(b);
        EXPECT_EQ(a.Buffer(), b.Buffer());
    }
}

// Patches a double at an offset of a valid file.
QByteArray WithDoubleAt(QByteArray bytes, qint64 offset, double value)
{
    // A copy by bytes, because an offset such as 12 is not aligned for a double. The array is
    // taken by value, so the caller's valid file stays as it was.
    std::memcpy(bytes.data() + offset, &value, 8);
    return bytes;
}

TEST_F(DrawingFile, PageSidesAreBoundedOnLoadAndValidOnesKeptExactly)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double max = Tpmtgra::kMaxPageSide;
    struct Case {
        double stored, width, height;
    };
    // A finite side above the limit becomes the limit. Zero, negative and non-finite sides become
    // the default 297 or 210, and that includes plus infinity, which is not cut down to the limit.
    const Case cases[] = {
        // Valid sides, the extremes included, keep every bit.
        {420.125, 420.125, 420.125},
        {max, max, max},
        {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::denorm_min(),
         std::numeric_limits<double>::denorm_min()},
        // A damaged height of 3.3e11 mm once hung the sheet and grid loops.
        {3.3e11, max, max},
        {std::nextafter(max, inf), max, max},
        {inf, 297.0, 210.0},
        {-inf, 297.0, 210.0},
        {nan, 297.0, 210.0},
        {0.0, 297.0, 210.0},
        {-0.0, 297.0, 210.0},
        {-5.0, 297.0, 210.0},
    };
    Tpmtgra source;
    FillDrawing(source);
    const QByteArray valid = RecordOf(source);
    Tpmtgra content;
    AddRect(content, 0, 0, 4, 4, 0);
    const QString path = Path("page.pmt");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // The current layout (sides at 12 and 20) and an older one (8, 16).
        for (const auto& [file, widthAt] : {std::pair{valid, 12}, std::pair{OldFile(2.0, content), 8}}) {
            // Both sides get the same stored value; the height follows the width by 8 bytes. That
            // is why the defaulted cases expect two different results from one input.
            const QByteArray bytes = WithDoubleAt(WithDoubleAt(file, widthAt, c.stored), widthAt + 8, c.stored);
            WriteAll(path, bytes);
            Tpmtgra d;
            ASSERT_EQ(d.LoadFromFile(path), 1);
            // Comparing bits is stricter than ==, which takes 0.0 and -0.0 as equal.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(d.pageWidth), std::bit_cast<std::uint64_t>(c.width));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(d.pageHeight), std::bit_cast<std::uint64_t>(c.height));
            // The record can match the input only if the value was kept and the file already had
            // the current layout, as an older file is written back in the current one.
            if (widthAt == 12 && c.width == c.stored) {
                EXPECT_EQ(RecordOf(d), bytes);
            }
        }
    }
}

TEST_F(DrawingFile, LaterVersionNumbersUseTheCurrentLayout)
{
    Tpmtgra original;
    FillDrawing(original);
    for (double version : {3.7, 4.0}) {
        SCOPED_TRACE(version);
        QByteArray bytes = RecordOf(original);
        std::memcpy(bytes.data(), &version, 8);
        const QString path = Path("later.pmt");
        WriteAll(path, bytes);
        Tpmtgra d;
        ASSERT_EQ(d.LoadFromFile(path), 1);
        // A save writes its own version number, 3.0, so the patched one is put back before the
        // rest is compared.
        QByteArray again = RecordOf(d);
        std::memcpy(again.data(), &version, 8);
        EXPECT_EQ(again, bytes);
    }
}

// Odd values of the settings block are the view's business: a load keeps
// every byte of the block (padding included) and a save gives it back.
TEST_F(DrawingFile, OddSettingsComeBackByteForByte)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Field {
        const char* what;
        int offset;
        bool isDouble;
    };
    const Field fields[] = {
        {"drawing scale", 16, true}, {"grid x", 40, true},     {"grid y", 48, true},
        {"frame width", 68, false},  {"margin top", 72, false}, {"margin left", 76, false},
        {"margin bottom", 80, false}, {"margin right", 84, false},
    };
    const double doubles[] = {0.0, -0.0, -3.0, nan, -nan, inf, 1e300, 4.9e-324};
    const std::int32_t ints[] = {0, -1, -2000000000, 2000000000, 100000};

    Tpmtgra original;
    FillDrawing(original);
    const QByteArray valid = RecordOf(original);
    // The settings block follows the version, sub-version, sheet, colour
    // and the unit text record.
    platform::BinaryWriter unit;
    support::WriteUString(unit, original.unitText);
    const int settingsAt = 8 + 4 + 16 + 4 + int(unit.Buffer().size());
    double storedScale = 0;
    // Confirms the computed offset before anything is patched: the block starts at 32 + 12 = 44,
    // and its scale at 60 must read 2.5. A wrong offset would make the cases below patch some
    // other field.
    std::memcpy(&storedScale, valid.constData() + settingsAt + 16, 8);
    ASSERT_EQ(storedScale, original.settings.drawingScale);
    const QString path = Path("odd_settings.pmt");
    auto roundTrip = [&](const QByteArray& bytes) {
        WriteAll(path, bytes);
        Tpmtgra d;
        ASSERT_EQ(d.LoadFromFile(path), 1);
        EXPECT_EQ(HexBytes(RecordOf(d)), HexBytes(bytes));
        Tpmtgra copy;
        // Copying must carry the whole block as well, padding included, so the copy is held to the
        // same bytes as the load. NaN is no obstacle, since bytes and not numbers are compared.
        copy.CopyFrom(d);
        EXPECT_EQ(HexBytes(RecordOf(copy)), HexBytes(bytes));
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.what);
        if (f.isDouble) {
            for (const double v : doubles) {
                SCOPED_TRACE(v);
                QByteArray bytes = valid;
                std::memcpy(bytes.data() + settingsAt + f.offset, &v, 8);
                roundTrip(bytes);
            }
        } else {
            for (const std::int32_t v : ints) {
                SCOPED_TRACE(v);
                QByteArray bytes = valid;
                std::memcpy(bytes.data() + settingsAt + f.offset, &v, 4);
                roundTrip(bytes);
            }
        }
    }

    // Padding and reserved bytes that are not zero come back too.
    QByteArray bytes = valid;
    // The offsets fall on bytes outside the patched fields, for example 33 and 39 behind the
    // one-byte flag at 32.
    for (const int at : {8, 15, 33, 39, 65, 67, 92, 95})
        bytes[settingsAt + at] = char(0xA5);
    roundTrip(bytes);
}

TEST_F(DrawingFile, MissingFileGivesZeroAndOnlySetsThePath)
{
    Tpmtgra d;
    FillDrawing(d);
    d.modified = true;
    const QByteArray before = RecordOf(d);
    const QString path = Path("absent.pmt");
    // A missing file is not an error of the reader: the result is 0 instead of an exception. The
    // path is taken over all the same, while content and modified mark stay.
    EXPECT_EQ(d.LoadFromFile(path), 0);
    EXPECT_EQ(d.filePath, path);
    EXPECT_TRUE(d.modified);
    EXPECT_EQ(RecordOf(d), before);
}

TEST_F(DrawingFile, ReadOnlyFileOpens)
{
    Tpmtgra original;
    FillDrawing(original);
    const QString path = Path("ro.pmt");
    ASSERT_TRUE(original.SaveToFile(path));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    // Root opens the file whatever its permissions: the recorded mode shows
    // that loading never asks for more than reading.
    platform::ScopedFileOpenRecorder opens;
    Tpmtgra d;
    EXPECT_EQ(d.LoadFromFile(path), 1);
    EXPECT_EQ(d.GetCount(), 3);
    // The recorder was created after the save above, so the one open it holds belongs to the load.
    ASSERT_EQ(opens.Opens().size(), 1u);
    EXPECT_EQ(opens.Opens()[0].first, path);
    EXPECT_EQ(opens.Opens()[0].second, QIODevice::ReadOnly);
}

// Patches four bytes at an offset of a valid file.
QByteArray WithInt32At(QByteArray bytes, qint64 offset, std::int32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
}

TEST_F(DrawingFile, DamagedFilesAreRefusedAndLeaveTheDrawingUntouched)
{
    Tpmtgra source;
    FillDrawing(source);
    const QByteArray valid = RecordOf(source);
    // Offsets in the file of FillDrawing: header 32 bytes, unit text
    // 4 + 3 * 2 + 2, settings 96.
    const qint64 layerCountAt = 32 + 12 + 96;
    // Each layer takes 8 bytes plus its state text in code page 936. The texts have 4, 8 and 6
    // bytes, so the layers take 12 + 16 + 14 = 42 and the entity count sits at 144 + 42 = 186. The
    // first entity's type code follows 4 bytes later.
    qint64 entityCountAt = layerCountAt + 4;
    for (const Tgralayer& layer : source.layers)
        entityCountAt += 8 + platform::ToCodePage936(layer.state).size();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    QByteArray nanVersion = valid;
    std::memcpy(nanVersion.data(), &nan, 8);

    struct Case {
        const char* name;
        QByteArray bytes;
    };
    std::vector<Case> cases = {
        {"empty", QByteArray()},
        {"negative sub-version", WithInt32At(valid, 8, -1)},
        {"negative layer count", WithInt32At(valid, layerCountAt, -1)},
        {"huge layer count", WithInt32At(valid, layerCountAt, 0x7fffffff)},
        {"negative entity count", WithInt32At(valid, entityCountAt, -1)},
        {"huge entity count", WithInt32At(valid, entityCountAt, 1000000)},
        {"unknown entity type", WithInt32At(valid, entityCountAt + 4, 26)},
        {"entity type zero", WithInt32At(valid, entityCountAt + 4, 0)},
        {"NaN version", nanVersion},
    };
    // Every truncation of a valid file is a short read somewhere.
    for (qint64 n = 1; n < valid.size(); n += (n < 200 ? 1 : 7))
        cases.push_back({"truncated", valid.left(n)});

    // One drawing serves all cases, so anything a refused load leaves behind shows up at once or
    // in a later case.
    Tpmtgra open;
    AddRect(open, 0, 0, 1, 1, 0);
    open.layers.push_back({QStringLiteral("隐藏"), 4});
    const QString openPath = Path("open.pmt");
    ASSERT_TRUE(open.SaveToFile(openPath));
    // Set after the save, which clears the mark; otherwise the check for an unchanged mark would
    // prove nothing.
    open.modified = true;
    open.AddToSelection(open.Entities()[0].get());
    const QByteArray before = RecordOf(open);

    const QString path = Path("damaged.pmt");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.bytes.size()));
        WriteAll(path, c.bytes);
        // The load has to read and check the whole file before it changes the drawing, because
        // most truncations fail late, after many good values. Unlike a missing file, a damaged one
        // does not replace the path.
        ASSERT_THROW(open.LoadFromFile(path), platform::ReadError);
        EXPECT_EQ(RecordOf(open), before);
        EXPECT_EQ(open.filePath, openPath);
        EXPECT_TRUE(open.modified);
        EXPECT_EQ(open.GetSelectedCount(), 1);
    }
}

TEST_F(DrawingFile, FailedSaveReportsAndKeepsTheMarks)
{
    // A folder in the way of the target stands in for a file that cannot be
    // replaced; it must survive the attempt.
    const QString folder = Path("in_the_way.pmt");
    ASSERT_TRUE(QDir().mkpath(folder));
    WriteAll(folder + QStringLiteral("/inside"), QByteArray("keep"));

    // Two ways to fail: the parent folder does not exist, or the target itself is a folder. In
    // both, the marks may change only after a successful write.
    for (const QString& path : {Path("no/such/folder/x.pmt"), folder}) {
        SCOPED_TRACE(path.toStdString());
        Tpmtgra d;
        d.modified = true;
        EXPECT_FALSE(d.SaveToFile(path));
        EXPECT_TRUE(d.modified);
        EXPECT_FALSE(d.hasFile);
        EXPECT_TRUE(d.filePath.isEmpty());
    }
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/inside")), QByteArray("keep"));
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{QStringLiteral("inside")});
    // No stray file may remain beside the folder after the failed attempts.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{});
}

TEST_F(DrawingFile, FailedSaveKeepsTheOldFile)
{
    // Each step of the save fails in turn, as a read-only folder, a full
    // disk or a refused rename would make it; the failure is injected, so
    // it happens for root too.
    const QString folder = Path("locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = folder + QStringLiteral("/old.pmt");
    Tpmtgra previous;
    FillDrawing(previous);
    ASSERT_TRUE(previous.SaveToFile(path));
    const QByteArray old = ReadAll(path);

    for (const platform::AtomicWriteStep step :
         {platform::AtomicWriteStep::Open, platform::AtomicWriteStep::Write, platform::AtomicWriteStep::Commit}) {
        SCOPED_TRACE(int(step));
        Tpmtgra d;
        AddRect(d, 0, 0, 5, 5, 0);
        d.modified = true;
        {
            // The failure lasts as long as this object, so the inner block ends it before the file
            // is read back.
            const platform::ScopedAtomicWriteFailure failure(step);
            EXPECT_FALSE(d.SaveToFile(path));
            // One counted failure proves that the save really reached this step and did not stop
            // earlier for another reason.
            EXPECT_EQ(failure.Failures(), 1);
        }
        EXPECT_TRUE(d.modified);
        EXPECT_FALSE(d.hasFile);
        EXPECT_TRUE(d.filePath.isEmpty());
        EXPECT_EQ(ReadAll(path), old);
        // No temporary file is left behind.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.pmt")});
    }
    // Once the failure is gone the same save goes through.
    Tpmtgra d;
    AddRect(d, 0, 0, 5, 5, 0);
    ASSERT_TRUE(d.SaveToFile(path));
    EXPECT_EQ(ReadAll(path), RecordOf(d));
}

TEST_F(DrawingFile, SaveWritesOnlyADrawingThatHasAFile)
{
    // A folder in the way stands in for a target that cannot be written.
    const QString blocked = Path("blocked.pmt");
    ASSERT_TRUE(QDir().mkpath(blocked));
    // The result tells three outcomes apart: 0 when the drawing has no file yet and nothing is
    // tried, 1 when written, -1 when the write failed.
    const struct {
        const char* name;
        bool hasFile;
        const char* target;
        int result;
        bool written;
    } cases[] = {
        {"never saved", false, "a.pmt", 0, false},
        {"has a file", true, "b.pmt", 1, true},
        {"write fails", true, "blocked.pmt", -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Tpmtgra d;
        FillDrawing(d);
        d.hasFile = c.hasFile;
        d.modified = true;
        const QString path = Path(c.target);
        EXPECT_EQ(d.Save(path), c.result);
        EXPECT_EQ(d.modified, !c.written);
        // A failed write does not take away the file the drawing already had, so hasFile keeps its
        // value in each case.
        EXPECT_EQ(d.hasFile, c.hasFile);
        EXPECT_EQ(QFileInfo(path).isFile(), c.written);
        if (c.written) {
            EXPECT_EQ(ReadAll(path), RecordOf(d));
        }
    }
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

TEST_F(DrawingFile, SaveAsMarksTheDrawingSavedOnlyAfterAWrite)
{
    Tpmtgra d;
    FillDrawing(d);
    ASSERT_TRUE(QDir().mkpath(Path("folder.pmt")));
    EXPECT_FALSE(d.SaveAs(Path("folder.pmt")));
    // The mark was not set by hand here; it must already be on after FillDrawing and survive the
    // failed attempt.
    EXPECT_TRUE(d.modified);
    EXPECT_FALSE(d.hasFile);
    EXPECT_TRUE(d.filePath.isEmpty());

    ASSERT_TRUE(d.SaveAs(Path("named.pmt")));
    EXPECT_FALSE(d.modified);
    EXPECT_TRUE(d.hasFile);
    EXPECT_EQ(d.filePath, Path("named.pmt"));
    EXPECT_EQ(ReadAll(Path("named.pmt")), RecordOf(d));
}

}  // namespace
