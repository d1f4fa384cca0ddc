// Path records, header extensions and placeable sizes as other programs
// write them, in hand-assembled metafiles.
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QtEndian>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "platform/canvas.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_player.h"
#include "platform/read_error.h"
#include "platform/text_codec.h"

using namespace platform;

namespace {

// Values come in as 64 bits so that handles such as 0x80000008 and negative numbers can both be
// listed; only the low 32 bits are written.
QByteArray Le32(std::initializer_list<std::int64_t> values)
{
    QByteArray b;
    for (std::int64_t v : values) {
        char d[4];
        qToLittleEndian(std::uint32_t(v), d);
        b.append(d, 4);
    }
    return b;
}

QByteArray Le16(std::initializer_list<int> values)
{
    QByteArray b;
    for (int v : values) {
        char d[2];
        qToLittleEndian(std::uint16_t(v), d);
        b.append(d, 2);
    }
    return b;
}

// An EMF record starts with its type and its size in bytes, and the size counts these 8 bytes too.
// A LineTo with two coordinates is thus 16 bytes long. Nothing is padded here, so the parameters
// must already be a multiple of four bytes.
QByteArray Record(std::uint32_t type, const QByteArray& params = {})
{
    return Le32({type, 8 + params.size()}) + params;
}

// The inclusive bounds of a 96 x 48 picture, which open the parameters of the path drawing,
// PolyBezierTo16 and StretchDIBits records.
const QByteArray kBounds = Le32({0, 0, 95, 47});

// A 96 x 48 pixel EMF (reference device 1920 x 1440 pixels, 508 x 381 mm)
// with the records given; tail is what follows the 88 base header bytes
// inside the header record.
QByteArray Emf(const std::vector<QByteArray>& records, const QByteArray& tail = {}, std::int64_t descChars = 0,
               std::int64_t descOffset = 0)
{
    QByteArray body;
    for (const QByteArray& r : records)
        body += r;
    // The end record: no palette entries, and its own size of 20 bytes repeated as the last field.
    body += Record(14, Le32({0, 16, 20}));
    const std::int64_t headerSize = 88 + tail.size();
    // The frame is in hundredths of a millimetre: 25.4 mm at 1920 pixels per 508 mm gives 96
    // pixels, and 12.7 mm gives 48. The record count adds two, for the header and the end record.
    QByteArray h = Le32({1, headerSize, 0, 0, 95, 47, 0, 0, 2540, 1270, 0x464D4520, 0x10000,
                         headerSize + body.size(), std::int64_t(records.size()) + 2});
    // Two handles, of which index 0 is reserved, leave room for a single created object, number 1.
    h += Le16({2, 0});
    h += Le32({descChars, descOffset, 0, 1920, 1440, 508, 381});
    return h + tail + body;
}

// The canvas has the metafile's own pixel size, so the tests can probe at the coordinates written
// in the records.
QImage Play(const QByteArray& bytes)
{
    const Metafile m = Metafile::FromBytes(bytes);
    ImageCanvas canvas(96, 48);
    PlayMetafile(canvas, m, QRectF(0, 0, 96, 48));
    return canvas.Image().copy();
}

// A figure of lines and a Bezier bulge to the right, closed: (10, 10) to
// (60, 10), a curve through about (67, 25) to (60, 40), on to (10, 40).
std::vector<QByteArray> Figure()
{
    // The curve record holds two control points and an end point, and starts where the LineTo
    // before it stopped. Halfway along, x is (60 + 3 * 72 + 3 * 72 + 60) / 8 = 69 at y = 25, so a
    // probe at 64 is inside the bulge and one at 75 outside. CloseFigure adds the left edge.
    return {Record(59),                                                   // BeginPath
            Record(27, Le32({10, 10})),                                   // MoveToEx
            Record(54, Le32({60, 10})),                                   // LineTo
            Record(88, kBounds + Le32({3}) + Le16({72, 20, 72, 30, 60, 40})),  // PolyBezierTo16
            Record(54, Le32({10, 40})),                                   // LineTo
            Record(61),                                                   // CloseFigure
            Record(60)};                                                  // EndPath
}

// Creates object 1, a solid brush. The colour has red in its low byte, so 0x0000FF is pure red.
const QByteArray kRedBrush = Record(39, Le32({1, 0, 0x0000FF, 0}));  // CreateBrushIndirect
// Must come after the record that creates object 1.
const QByteArray kSelectRed = Record(37, Le32({1}));
// The high bit marks a stock object, here the null pen. Without it shapes get an outline from the
// default black pen.
const QByteArray kSelectNullPen = Record(37, Le32({0x80000008}));

const QRgb kRedPixel = qRgb(255, 0, 0);
const QRgb kBlackPixel = qRgb(0, 0, 0);
const QRgb kWhitePixel = qRgb(255, 255, 255);

// An exact colour at a pixel, compared without tolerance, so points should stay away from blended
// edges.
struct Probe {
    int x, y;
    QRgb colour;
};

}  // namespace

TEST(MetafilePaths, FigureInABracketIsCollectedAndDrawnByThePathRecord)
{
    struct Case {
        const char* name;
        std::vector<QByteArray> records;
        std::vector<Probe> probes;
        bool blackAllowed;
    };
    std::vector<QByteArray> fill = Figure();
    // The brush and pen go ahead of the bracket, so they are already selected when the path is
    // filled.
    fill.insert(fill.begin(), {kRedBrush, kSelectRed, kSelectNullPen});
    fill.push_back(Record(62, kBounds));  // FillPath
    std::vector<QByteArray> stroke = Figure();
    stroke.push_back(Record(64, kBounds));  // StrokePath
    std::vector<QByteArray> both = Figure();
    // No null pen is selected here, so the default black pen draws the outline around the red
    // fill.
    both.insert(both.begin(), {kRedBrush, kSelectRed});
    both.push_back(Record(63, kBounds));  // StrokeAndFillPath
    const std::vector<Case> cases = {
        // A null pen: the fill alone, the curve's bulge filled too.
        {"fill", fill, {{35, 25, kRedPixel}, {64, 25, kRedPixel}, {5, 5, kWhitePixel}, {75, 25, kWhitePixel}}, false},
        // The outline with its closing edge, nothing inside.
        {"stroke", stroke, {{35, 10, kBlackPixel}, {10, 25, kBlackPixel}, {35, 40, kBlackPixel}, {35, 25, kWhitePixel}}, true},
        {"both", both, {{35, 10, kBlackPixel}, {10, 25, kBlackPixel}, {35, 25, kRedPixel}, {64, 25, kRedPixel}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = Play(Emf(c.records));
        for (const Probe& p : c.probes)
            EXPECT_EQ(image.pixel(p.x, p.y), p.colour) << p.x << "," << p.y;
        // Looks at the whole image, since a stray black line could miss all the probes.
        if (!c.blackAllowed) {
            int black = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    black += image.pixel(x, y) == kBlackPixel;
            EXPECT_EQ(black, 0) << "lines inside the bracket were drawn at once";
        }
    }
}

TEST(MetafilePaths, ClipFromAPathLimitsLaterDrawing)
{
    // The small rectangle only adds to the path. The last one covers the whole canvas, so red can
    // show just where the clip lets it through, from (20, 10) to (40, 30).
    const QImage image = Play(Emf({kRedBrush, kSelectRed, kSelectNullPen, Record(59),
                                   Record(43, Le32({20, 10, 40, 30})),  // Rectangle inside the bracket
                                   Record(60), Record(67, Le32({5})),  // SelectClipPath, copy
                                   Record(43, Le32({0, 0, 96, 48}))}));
    EXPECT_EQ(image.pixel(30, 20), kRedPixel);
    EXPECT_EQ(image.pixel(10, 20), kWhitePixel);
    EXPECT_EQ(image.pixel(50, 40), kWhitePixel);
}

TEST(MetafilePaths, ClipRectangleRecordsIntersectOrExclude)
{
    struct Case {
        std::uint32_t type;
        QRgb inside, outside;
    };
    // Record 30 intersects the clip with the rectangle and record 29 excludes it, so the same
    // drawing gives opposite colours.
    for (const Case& c : {Case{30, kRedPixel, kWhitePixel}, Case{29, kWhitePixel, kRedPixel}}) {
        SCOPED_TRACE(c.type);
        const QImage image = Play(Emf({kRedBrush, kSelectRed, kSelectNullPen,
                                       Record(c.type, Le32({20, 10, 40, 30})),
                                       Record(43, Le32({0, 0, 96, 48}))}));
        EXPECT_EQ(image.pixel(30, 20), c.inside);
        EXPECT_EQ(image.pixel(10, 20), c.outside);
        EXPECT_EQ(image.pixel(50, 40), c.outside);
    }
}

TEST(MetafilePaths, AbortedOrUnfinishedPathDrawsNothing)
{
    std::vector<QByteArray> aborted = Figure();
    // The abort follows a finished bracket and discards the collected path, so the FillPath after
    // it has nothing to draw.
    aborted.push_back(Record(68));  // AbortPath
    aborted.push_back(Record(62, kBounds));
    const QImage image = Play(Emf(aborted));
    EXPECT_EQ(image.pixel(35, 10), kWhitePixel);
    EXPECT_EQ(image.pixel(35, 25), kWhitePixel);
}

TEST(MetafileHeader, DescriptionOverTheExtensionFieldsIsNotReadAsThem)
{
    // The description starts right after the base fields and covers where
    // the pixel-format and micrometre fields would be.
    QByteArray description;
    // The loop also takes the literal's closing zero, giving 16 units or 32 bytes. They fill
    // header bytes 88 to 119, over the pixel-format fields at 88 and the micrometre fields at 100.
    for (char16_t ch : u"fig2dev 3.2 abc")
        description += Le16({int(ch)});
    const QByteArray bytes = Emf({Record(54, Le32({80, 40}))}, description, description.size() / 2, 88);
    const Metafile m = Metafile::FromBytes(bytes);
    // The scale must come from the whole millimetres of the base header, 508 x 381, and not from
    // text read as micrometres.
    EXPECT_NEAR(m.UnitsPerMm().width(), 1920 / 508.0, 1e-9);
    EXPECT_NEAR(m.UnitsPerMm().height(), 1440 / 381.0, 1e-9);
    EXPECT_EQ(m.SizeInPixels(), QSize(96, 48));
    const QImage image = Play(bytes);
    // The line runs from the default position (0, 0) to (80, 40) and so passes through (40, 20).
    EXPECT_EQ(image.pixel(40, 20), kBlackPixel);

    // Where the header does hold the micrometres, they are read.
    const QByteArray extended = Emf({}, Le32({0, 0, 0, 508000 * 2, 381000 * 2}));
    // The micrometres say 1016 mm, twice the millimetre field, so the result shows which of the
    // two was used.
    EXPECT_NEAR(Metafile::FromBytes(extended).UnitsPerMm().width(), 1920 / 1016.0, 1e-9);
}

TEST(MetafileHeader, PlaceableSizeMayCountThePlaceableHeader)
{
    // 17 words of metafile after a 22-byte placeable header.
    auto wmf = [](int words) {
        // The first 20 bytes of the placeable header: key, handle, a box of 96 x 48 at 96 units to
        // the inch, and a reserved field. The checksum is the XOR of these ten words, here 0x5721.
        QByteArray b = Le32({0x9AC6CDD7}) + Le16({0, 0, 0, 96, 48, 96}) + Le32({0});
        std::uint16_t sum = 0;
        for (int i = 0; i < 10; ++i)
            sum ^= qFromLittleEndian<std::uint16_t>(b.constData() + 2 * i);
        // The checksum ends the placeable header; the 9-word metafile header follows in the same
        // line. With 5 words of LineTo and 3 of the end record that makes 17.
        b += Le16({sum, 1, 9, 0x300}) + Le32({words}) + Le16({0}) + Le32({5}) + Le16({0});
        // WMF stores parameters in reverse, so y comes before x.
        b += Le32({5}) + Le16({0x213, 40, 80});  // LineTo (80, 40)
        b += Le32({3}) + Le16({0});
        return b;
    };
    // The 22-byte placeable header is 11 words, so a size of 28 counts the whole file and must be
    // accepted too.
    for (int words : {17, 17 + 11}) {
        SCOPED_TRACE(words);
        const QImage image = Play(wmf(words));
        EXPECT_EQ(image.pixel(40, 20), kBlackPixel);
    }
    // 29 words is more than the file holds even with the placeable header counted.
    EXPECT_THROW(Metafile::FromBytes(wmf(17 + 12)), ReadError);
    // Bytes 20 and 21 hold the checksum, and zero is not the right sum.
    EXPECT_THROW(Metafile::FromBytes(wmf(17).replace(20, 2, Le16({0}))), ReadError);  // checksum
}

TEST(MetafileText, NarrowBytesReadByTheFontCharacterSet)
{
    struct Case {
        int charSet;
        QByteArray bytes;
        QString text;
    };
    const std::vector<Case> cases = {
        {134, QByteArray("\xD6\xD0\xCE\xC4"), QString::fromUtf8("中文")},
        {1, QByteArray("\xD6\xD0"), QString::fromUtf8("中")},  // default: the program's code page 936
        {0, QByteArray("caf\xE9"), QString::fromUtf8("café")},
        {204, QByteArray("\xCC\xE8\xF0"), QString::fromUtf8("Мир")},
        {128, QByteArray("\x82\xA0"), QString::fromUtf8("あ")},
        {2, QByteArray("\xE9"), QString(QChar(0xE9))},
    };
    // The character set first gives a code page, which then decodes the bytes. Set 2, for symbol
    // fonts, must keep byte 0xE9 as the character of the same number.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charSet);
        const int page = CodePageOfCharSet(c.charSet);
        EXPECT_EQ(FromCodePage(c.bytes, page), c.text);
    }
    // A single-byte page has no lead bytes: "é" is one character.
    EXPECT_FALSE(IsLeadByte(CodePageOfCharSet(0), 0xE9));
    EXPECT_TRUE(IsLeadByte(CodePageOfCharSet(134), 0xD6));
    // In the Japanese page 0xA0 can only be a second byte, as in 0x82 0xA0 above.
    EXPECT_FALSE(IsLeadByte(CodePageOfCharSet(128), 0xA0));
}

TEST(MetafileBitmaps, SourceRasterOperationsCombineWithTheDestination)
{
    // A 2 x 1 bitmap, black then white, stretched over (0, 0, 20, 10) on red.
    auto stretch = [](std::uint32_t rop) {
        // A 40-byte bitmap header for one row of two 32-bit pixels, uncompressed, 8 bytes in all.
        const QByteArray info = Le32({40, 2, 1}) + Le16({1, 32}) + Le32({0, 8, 0, 0, 0, 0});
        const QByteArray bits = Le32({0x000000, 0xFFFFFF});
        // Offsets count from the start of the record: 8 bytes of type and size, 16 of bounds and
        // 56 of fields put the bitmap header at 80, and its 40 bytes put the pixels at 120.
        const QByteArray params = kBounds + Le32({0, 0, 0, 0, 2, 1, 80, 40, 120, 8, 0, rop, 20, 10}) + info + bits;
        const Metafile m = Metafile::FromBytes(Emf({Record(81, params)}));
        ImageCanvas canvas(96, 48, RGBColour(255, 0, 0));
        PlayMetafile(canvas, m, QRectF(0, 0, 96, 48));
        return canvas.Image().copy();
    };
    struct Case {
        const char* name;
        std::uint32_t rop;
        QRgb left, right;
    };
    // Worked per channel on red: white AND red is red, white OR red is white, and white XOR red is
    // cyan. Black leaves red as it is under OR and XOR, but gives black under AND.
    const std::vector<Case> cases = {
        {"copy", 0x00CC0020, kBlackPixel, kWhitePixel},
        {"and", 0x008800C6, kBlackPixel, kRedPixel},
        {"or", 0x00EE0086, kRedPixel, kWhitePixel},
        {"xor", 0x00660046, kRedPixel, qRgb(0, 255, 255)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QImage image = stretch(c.rop);
        // Each source pixel is stretched to 10 units, so x = 4 lies in the black half and x = 15
        // in the white one, while x = 30 is beyond the bitmap and must stay red.
        EXPECT_EQ(image.pixel(4, 5), c.left);
        EXPECT_EQ(image.pixel(15, 5), c.right);
        EXPECT_EQ(image.pixel(30, 5), kRedPixel);
    }
}
