#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtEndian>

#include <functional>
#include <memory>

#include "command/create_mtext.h"
#include "command/create_pic.h"
#include "command/create_rmtext.h"
#include "entity/entity_factory.h"
#include "entity/multiline_text.h"
#include "entity/picture.h"
#include "entity/slanted_text.h"
#include "platform/binary_file.h"
#include "platform/font_value.h"
#include "platform/image_files.h"
#include "platform/metafile.h"
#include "platform/metafile_canvas.h"
#include "platform/metafile_writers.h"
#include "costly_drawings.h"
#include "costly_pictures.h"
#include "libjpeg_photos.h"
#include "platform/decode_budget.h"
#include "platform/jpeg_codec.h"
#include "run_length_files.h"
#include "tool_harness.h"

using namespace toolharness;

namespace {

void ExpectPoint(const TPosition2D& actual, const TPosition2D& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

TEST(TextTools, OkAddsTheDefaultTextInTheNormalisedBoxCancelAddsNothing)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<CCommand>()> make;
        int id;
        bool answer;
        TPosition2D a, b;
    };
    const Case cases[] = {
        {"text", [] { return std::make_unique<CCreateMText>(); }, CmdCreateMText, true, {30.0, -10.0}, {-10.0, 20.0}},
        {"text other way", [] { return std::make_unique<CCreateMText>(); }, CmdCreateMText, true, {-10.0, 20.0},
         {30.0, -10.0}},
        {"slanted", [] { return std::make_unique<CCreateRMText>(); }, CmdCreateRMText, true, {30.0, 20.0},
         {-10.0, -10.0}},
        {"text cancelled", [] { return std::make_unique<CCreateMText>(); }, CmdCreateMText, false, {30.0, -10.0},
         {-10.0, 20.0}},
        {"slanted cancelled", [] { return std::make_unique<CCreateRMText>(); }, CmdCreateRMText, false,
         {30.0, -10.0}, {-10.0, 20.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.Host().propertiesAnswer = c.answer;
        h.SetTool(c.make());
        EXPECT_EQ(h.Tool()->GetId(), c.id);
        h.Play({Press(c.a), Release(c.a), Move(c.b)});
        EXPECT_EQ(h.HintText(), QStringLiteral("长：40.00 ，宽：30.00 "));
        h.Play(Press(c.b));
        ASSERT_TRUE(h.Finished());
        EXPECT_EQ(h.Tool()->clickCount, 0);
        ASSERT_EQ(h.Host().propertiesRequests.size(), 1u);
        ASSERT_EQ(h.Host().propertiesRequests[0].size(), 1u);
        if (!c.answer) {
            // The dialog's entity has been freed with the text.
            EXPECT_TRUE(h.Drawing().IsEmpty());
            EXPECT_TRUE(h.Selection().empty());
            continue;
        }
        auto* text = dynamic_cast<CMText*>(h.Host().propertiesRequests[0][0]);
        ASSERT_NE(text, nullptr);
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        EXPECT_EQ(h.Drawing().Entities().front().get(), text);
        EXPECT_EQ(h.Selection(), TEntityList{text});
        ExpectPoint(text->p1, {-10.0, 20.0});
        ExpectPoint(text->p2, {30.0, -10.0});
        ExpectPoint(text->p3, {-10.0, -10.0});
        ExpectPoint(text->p4, {30.0, 20.0});
        ASSERT_NE(text->font, nullptr);
        EXPECT_EQ(text->font->name, QStringLiteral("宋体"));
        EXPECT_EQ(text->font->Size(), 12);
        EXPECT_EQ(text->font->color, platform::kBlack);
        if (c.id == CmdCreateRMText) {
            auto* slanted = dynamic_cast<CRText*>(text);
            ASSERT_NE(slanted, nullptr);
            EXPECT_EQ(slanted->text, QStringLiteral("斜文本"));
        } else {
            EXPECT_EQ(dynamic_cast<CRText*>(text), nullptr);
            EXPECT_EQ(text->lines, QStringList{QStringLiteral("文本")});
        }
        EXPECT_TRUE(h.Drawing().modified);
    }
}

// A 2 x 1 GIF, black then white, assembled by hand: Qt has no GIF writer.
QByteArray TinyGif()
{
    const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 2, 0, 1, 0, 0x80, 0, 0,
                                   0, 0, 0, 255, 255, 255,  // colour table
                                   0x2C, 0, 0, 0, 0, 2, 0, 1, 0, 0,  // image descriptor
                                   2, 2, 0x44, 0x0A, 0,  // LZW: clear, 0, 1, end
                                   0x3B};
    return QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// 40 x 20: red left half, blue right half.
QImage TwoColourImage()
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 0));
    for (int y = 0; y < 20; ++y)
        for (int x = 20; x < 40; ++x)
            image.setPixel(x, y, qRgb(0, 0, 255));
    return image;
}

QByteArray WithQt(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    EXPECT_TRUE(writer.write(image)) << format << ": " << writer.errorString().toStdString();
    return bytes;
}

QByteArray Metafile(bool enhanced)
{
    platform::MetafileCanvas canvas(40, 20);
    canvas.SetBrushColor(0x0000FF);
    canvas.Rectangle(0, 0, 20, 20);
    return enhanced ? platform::WriteEnhancedMetafile(canvas) : platform::WritePlaceableMetafile(canvas);
}

QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    return path;
}

QByteArray Record(const CEntity& entity)
{
    platform::BinaryWriter out;
    WriteEntityWithType(out, entity);
    return out.Buffer();
}

// The picture tool asked to place the file in a 40 x 40 box, its name
// question answered no.
void PlaceInABox(ToolHarness& h, const QString& path)
{
    h.Host().openFileAnswer = path;
    h.Messages().SetAnswer(platform::MessageResult::No);
    h.SetTool(std::make_unique<CCreatepic>());
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Press({40.0, -40.0})});
}

// The one picture of a drawing's file, read into `reread`.
void ReadBackPicture(const QByteArray& drawing, Tpmtgra& reread, const CPicture*& back)
{
    platform::BinaryReader in(drawing);
    reread.ReadFileRecord(in);
    ASSERT_EQ(reread.GetCount(), 1);
    back = dynamic_cast<const CPicture*>(reread.Entities().front().get());
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->picture.IsRaster());
}

TEST(PictureTool, EveryFormatBecomesABitmapPictureWhoseRecordRoundTrips)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        QString name;
        QByteArray bytes;
        QSize size;
        bool colours;  // red left, blue right
    };
    const QImage image = TwoColourImage();
    const Case cases[] = {
        {"plan.bmp", platform::EncodeBmp24(image), {40, 20}, true},
        {"photo.jpeg", platform::PictureFile::FromImage(image, platform::PictureKind::Jpeg).Bytes(), {40, 20}, true},
        {"mark.ico", WithQt(image, "ico"), {40, 20}, true},
        {"site.png", WithQt(image, "png"), {40, 20}, true},
        {"scan.tif", WithQt(image, "tiff"), {40, 20}, true},
        {"dots.gif", TinyGif(), {2, 1}, false},
        {"block.emf", Metafile(true), platform::Metafile::FromBytes(Metafile(true)).SizeInPixels(96), false},
        {"block.wmf", Metafile(false), platform::Metafile::FromBytes(Metafile(false)).SizeInPixels(96), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        ASSERT_FALSE(c.bytes.isEmpty());
        ToolHarness h;
        h.Host().openFileAnswer = WriteFile(dir, c.name, c.bytes);
        h.Messages().SetAnswer(platform::MessageResult::No);
        h.SetTool(std::make_unique<CCreatepic>());
        EXPECT_EQ(h.Tool()->GetId(), CmdCreatepic);
        // One spot clicked twice: a 5 x 5 box from it.
        h.Play({Press({10.0, 10.0}), Release({10.0, 10.0}), Press({10.0, 10.0})});
        ASSERT_TRUE(h.Finished());
        EXPECT_EQ(h.Host().openFileRequests, 1);
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        auto* picture = dynamic_cast<CPicture*>(h.Drawing().Entities().front().get());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(h.Selection(), TEntityList{picture});
        EXPECT_EQ(picture->fileExt, QStringLiteral(".bmp"));
        EXPECT_EQ(picture->StoredKind(), platform::PictureKind::Bmp);
        EXPECT_EQ(picture->name, c.name.section(QLatin1Char('.'), 0, 0));
        ASSERT_TRUE(picture->picture.IsRaster());
        EXPECT_EQ(picture->picture.Size(), c.size);
        EXPECT_EQ(platform::PictureKindFromBytes(picture->picture.Bytes()), platform::PictureKind::Bmp);
        ExpectPoint(picture->p1, {10.0, 10.0});
        const double height = 5.0 * c.size.height() / c.size.width();
        ExpectPoint(picture->p2, {15.0, 10.0 - height}, 1e-6);
        if (c.colours) {
            const QImage& pixels = picture->picture.Raster().Image();
            const QColor left = pixels.pixelColor(5, 10);
            const QColor right = pixels.pixelColor(35, 10);
            EXPECT_GT(left.red(), 200);
            EXPECT_LT(left.blue(), 60);
            EXPECT_GT(right.blue(), 200);
            EXPECT_LT(right.red(), 60);
        }
        // Written, read back and written again: the same bytes.
        const QByteArray record = Record(*picture);
        platform::BinaryReader in(record);
        const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
        ASSERT_NE(dynamic_cast<CPicture*>(read.get()), nullptr);
        EXPECT_TRUE(in.AtEnd());
        EXPECT_EQ(Record(*read), record);
        EXPECT_EQ(dynamic_cast<CPicture*>(read.get())->picture.Size(), c.size);
    }
}

TEST(PictureTool, TheNameQuestionAddsTheNameAlongTheBottomEdge)
{
    QTemporaryDir dir;
    ToolHarness h;
    h.Host().openFileAnswer = WriteFile(dir, "plan.bmp", platform::EncodeBmp24(TwoColourImage()));
    h.Messages().SetAnswer(platform::MessageResult::Yes);
    h.SetTool(std::make_unique<CCreatepic>());
    // Dragged from bottom right to top left.
    h.Play({Press({30.0, -10.0}), Release({30.0, -10.0}), Move({-10.0, 30.0}), Press({-10.0, 30.0})});
    ASSERT_EQ(h.Drawing().GetCount(), 2);
    auto* picture = dynamic_cast<CPicture*>(h.Drawing().Entities()[0].get());
    auto* name = dynamic_cast<CRText*>(h.Drawing().Entities()[1].get());
    ASSERT_NE(picture, nullptr);
    ASSERT_NE(name, nullptr);
    ExpectPoint(picture->p1, {-10.0, 30.0});
    ExpectPoint(picture->p2, {30.0, 10.0});
    EXPECT_EQ(name->text, QStringLiteral("plan"));
    ExpectPoint(name->p1, picture->p3);
    ExpectPoint(name->p3, picture->p3);
    ExpectPoint(name->p2, picture->p2);
    ExpectPoint(name->p4, picture->p2);
    EXPECT_EQ(name->font->Size(), 10);
    EXPECT_EQ(h.Selection(), TEntityList{picture});
    const auto& messages = h.Messages().Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("需要显示该图片的名称吗?"));
    EXPECT_EQ(messages[0].caption, QStringLiteral("提示"));
    EXPECT_EQ(messages[0].buttons, platform::MessageButtons::YesNo);
}

// One spot clicked twice makes a 5 x 5 box from it, down and to the right;
// the picture keeps its proportions inside it, so only a square one fills
// it. The name is the file's without its last extension.
TEST(PictureTool, ASpotClickedTwiceFitsThePictureIntoAFiveByFiveBox)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Case {
        const char* file;
        QSize size;
        double width, height;  // of the picture entity
        const char* name;
    };
    const Case cases[] = {
        {"square.bmp", {30, 30}, 5.0, 5.0, "square"},
        {"tall.v2.bmp", {12, 36}, 5.0 / 3, 5.0, "tall.v2"},
        {"wide.site.plan.png", {40, 10}, 5.0, 1.25, "wide.site.plan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        QImage image(c.size, QImage::Format_RGB32);
        image.fill(QColor(0, 128, 0));
        const QByteArray bytes = QLatin1String(c.file).endsWith(QLatin1String(".png")) ? WithQt(image, "png")
                                                                                         : platform::EncodeBmp24(image);
        ToolHarness h;
        h.Host().openFileAnswer = WriteFile(dir, QLatin1String(c.file), bytes);
        h.Messages().SetAnswer(platform::MessageResult::Yes);
        h.SetTool(std::make_unique<CCreatepic>());
        h.Play({Press({-20.0, 7.5}), Release({-20.0, 7.5}), Press({-20.0, 7.5})});
        ASSERT_EQ(h.Drawing().GetCount(), 2);
        auto* picture = dynamic_cast<CPicture*>(h.Drawing().Entities()[0].get());
        auto* caption = dynamic_cast<CRText*>(h.Drawing().Entities()[1].get());
        ASSERT_NE(picture, nullptr);
        ASSERT_NE(caption, nullptr);
        EXPECT_EQ(picture->picture.Size(), c.size);
        ExpectPoint(picture->p1, {-20.0, 7.5});
        ExpectPoint(picture->p2, {-20.0 + c.width, 7.5 - c.height}, 1e-9);
        ExpectPoint(picture->p3, {-20.0, 7.5 - c.height}, 1e-9);
        ExpectPoint(picture->p4, {-20.0 + c.width, 7.5}, 1e-9);
        EXPECT_EQ(picture->name.toStdString(), c.name);
        EXPECT_EQ(caption->GetText().toStdString(), c.name);
    }
}

TEST(PictureTool, RefusedFilesAddNothing)
{
    QTemporaryDir dir;
    QImage wide(32769, 1, QImage::Format_RGB32);
    wide.fill(Qt::white);
    QImage edge(32768, 1, QImage::Format_RGB32);
    edge.fill(Qt::white);
    QByteArray truncated = platform::EncodeBmp24(TwoColourImage());
    truncated.truncate(20);
    const QString unreadable = QStringLiteral("不能打开此文件!");
    const QString tooLarge = QStringLiteral("图片太大，不能打开此文件!");
    struct Case {
        const char* name;
        QByteArray bytes;
        QString message;  // empty: placed
    };
    const Case cases[] = {
        {"notes.png", QByteArray("not a picture at all"), unreadable},
        {"short.bmp", truncated, unreadable},
        {"wide.bmp", platform::EncodeBmp24(wide), tooLarge},
        {"edge.bmp", platform::EncodeBmp24(edge), {}},
        {"empty.gif", QByteArray(), unreadable},
        {"frame of 8192 x 8192.emf", rlefiles::Emf(8192, 8192, {}), {}},
        // Files of a few bytes declaring more than their budget takes.
        {"at the limit.bmp", costly::EmptyRle8Bmp(8192, 4096), tooLarge},
        {"121 scans.jpg", costly::ProgressiveArithmeticJpeg(8192, 4096, 4, 121), tooLarge},
        {"flat.jpg", costly::ArithmeticJpeg(65500, 65500), tooLarge},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        h.Host().openFileAnswer = WriteFile(dir, c.name, c.bytes);
        h.Messages().SetAnswer(platform::MessageResult::No);
        h.SetTool(std::make_unique<CCreatepic>());
        platform::ResetLargestDecodedPictureBytes();
        h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Press({20.0, -20.0})});
        EXPECT_TRUE(h.Finished());
        if (c.message.isEmpty()) {
            EXPECT_EQ(h.Drawing().GetCount(), 1);
            continue;
        }
        EXPECT_TRUE(h.Drawing().IsEmpty());
        ASSERT_EQ(h.MessageTexts().size(), 1u);
        EXPECT_EQ(h.MessageTexts()[0], c.message);
        EXPECT_EQ(h.Messages().Messages()[0].caption, QStringLiteral("警告"));
        if (c.message == tooLarge) {
            EXPECT_EQ(platform::LargestDecodedPictureBytes(), 0) << "refused before any pixel memory";
        }
    }
    // Cancelled dialog: nothing, no message, still finished.
    ToolHarness h;
    h.SetTool(std::make_unique<CCreatepic>());
    h.Play({Press({0.0, 0.0}), Release({0.0, 0.0}), Press({20.0, -20.0})});
    EXPECT_TRUE(h.Finished());
    EXPECT_TRUE(h.Drawing().IsEmpty());
    EXPECT_TRUE(h.MessageTexts().empty());
}

// A header of a few bytes declaring more pixels than the allocation limit
// takes is refused before anything is decoded; a metafile of any frame is
// rendered scaled down to fit the limit, proportions kept.
TEST(PictureTool, BitmapsOverTheAllocationLimitAreRefusedUnreadMetafilesFitted)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize size;  // empty: refused
    };
    const QByteArray forged = rlefiles::BmpFile(
        rlefiles::DibInfo(16384, 16384, 8, rlefiles::kRle8, {qRgb(0, 0, 0), qRgb(255, 0, 0)}, 4),
        QByteArray("\x02\x01\x00\x01", 4));
    ASSERT_EQ(forged.size(), 66);
    platform::ResetLargestDecodedPictureBytes();
    TPictureLoad outcome = TPictureLoad::Loaded;
    EXPECT_TRUE(LoadPictureImage(WriteFile(dir, "forged.bmp", forged), &outcome).isNull());
    EXPECT_EQ(outcome, TPictureLoad::TooLarge);
    EXPECT_EQ(platform::LargestDecodedPictureBytes(), 0);

    const rlefiles::ScopedAllocationLimit limit(1);  // 262,144 pixels
    const Case atOneMegabyte[] = {
        {"512 x 512.emf", rlefiles::Emf(512, 512, {}), QSize(512, 512)},
        {"512 x 513.emf", rlefiles::Emf(512, 513, {}), QSize(511, 512)},
        {"8192 x 8192.emf", rlefiles::Emf(8192, 8192, {}), QSize(512, 512)},
        {"512 x 512.bmp", rlefiles::BmpFile(rlefiles::DibInfo(512, 512, 4, rlefiles::kRle4, {qRgb(0, 0, 0)}),
                                            QByteArray("\x00\x01", 2)),
         QSize(512, 512)},
        {"512 x 513.bmp", rlefiles::BmpFile(rlefiles::DibInfo(512, 513, 4, rlefiles::kRle4, {qRgb(0, 0, 0)}),
                                            QByteArray("\x00\x01", 2)),
         {}},
    };
    for (const Case& c : atOneMegabyte) {
        SCOPED_TRACE(c.name);
        const QImage image = LoadPictureImage(WriteFile(dir, c.name, c.bytes), &outcome);
        if (c.size.isEmpty()) {
            EXPECT_TRUE(image.isNull());
            EXPECT_EQ(outcome, TPictureLoad::TooLarge);
        } else {
            EXPECT_EQ(image.size(), c.size);
            EXPECT_EQ(outcome, TPictureLoad::Loaded);
        }
    }
}

// Valid pictures users place every day: metafiles with big frames and a
// phone's 48-megapixel photo, over the 128 MB a picture may have.
TEST(PictureTool, BigMetafilesAndPhotosArePlacedSmaller)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QByteArray bytes;
        QSize frame;
    };
    // The left half red.
    auto frame = [](int width, int height) {
        rlefiles::Bytes brush;
        brush.U32(1).U32(0).U32(0x0000FF).U32(0);
        return rlefiles::Emf(width, height, {rlefiles::EmfRecord(39, brush.bytes), rlefiles::EmfSelectObject(1),
                                             rlefiles::EmfRectangle(QRect(0, 0, width / 2, height))});
    };
    const Case cases[] = {
        {"6000 x 6000.emf", frame(6000, 6000), QSize(6000, 6000)},
        {"7000 x 5000.emf", frame(7000, 5000), QSize(7000, 5000)},
        {"12000 x 9000.emf", frame(12000, 9000), QSize(12000, 9000)},
        {"photo.jpg", costly::FlatBaselineJpeg(8000, 6000), QSize(8000, 6000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToolHarness h;
        PlaceInABox(h, WriteFile(dir, c.name, c.bytes));
        EXPECT_TRUE(h.MessageTexts().empty() ||
                    h.MessageTexts()[0] == QStringLiteral("需要显示该图片的名称吗?"));
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        const auto* picture = dynamic_cast<const CPicture*>(h.Drawing().Entities().front().get());
        ASSERT_NE(picture, nullptr);
        ASSERT_TRUE(picture->picture.IsRaster());
        const QSize size = picture->picture.Size();
        EXPECT_TRUE(platform::DecodedPictureAllowed(size.width(), size.height()));
        EXPECT_LT(size.width(), c.frame.width());
        EXPECT_NEAR(double(size.width()) / size.height(), double(c.frame.width()) / c.frame.height(), 0.01);
        if (c.frame == QSize(8000, 6000)) {
            // libjpeg's half scaling.
            EXPECT_EQ(size, QSize(4000, 3000));
            continue;
        }
        // The picture is the metafile's: its left half red.
        EXPECT_EQ(QColor(picture->picture.Raster().Image().pixel(size.width() / 4, size.height() / 2)),
                  QColor(255, 0, 0));
        EXPECT_EQ(QColor(picture->picture.Raster().Image().pixel(size.width() * 3 / 4, size.height() / 2)),
                  QColor(255, 255, 255));
    }
}

// Photos as programs save them for the web, whose pixels fit the 128 MB a
// picture may have: placed whole however well they compress, with the
// pixels of the same photo saved as a baseline JPEG, and so after the
// drawing is saved and read again.
TEST(PictureTool, PhotosWithinTheLimitArePlacedWhole)
{
    QTemporaryDir dir;
    const struct Case {
        const char* name;
        int width, height;
        bool progressive;
        int quality;
        bool fullColour;
        qint64 atLeast, below;  // the file's bytes
    } cases[] = {
        {"progressive 4-2-0.jpg", 4000, 3000, true, 95, false, 700 * 1000, 1300 * 1000},
        {"progressive 4-4-4.jpg", 4000, 3000, true, 97, true, 1500 * 1000, 2500 * 1000},
        {"6000 x 4000.jpg", 6000, 4000, false, 30, false, 300 * 1000, 700 * 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray photo = photos::LibjpegPhoto(c.width, c.height, c.progressive, c.quality, c.fullColour);
        ASSERT_GE(photo.size(), c.atLeast);
        ASSERT_LT(photo.size(), c.below);
        // Its pixels and libjpeg's coefficient buffers, two bytes each, are
        // more than the decode budget its bytes alone would give it.
        const qint64 coefficients =
            c.progressive ? (c.fullColour ? qint64(c.width) * c.height * 3 * 2 : qint64(c.width) * c.height * 3) : 0;
        ASSERT_GT(qint64(c.width) * c.height * 4 + coefficients,
                  platform::DecodeBudget::LimitForFileBytes(photo.size()));
        const QImage expected = platform::DecodeJpeg(
            photos::LibjpegPhoto(c.width, c.height, false, c.quality, c.fullColour));
        ASSERT_EQ(expected.size(), QSize(c.width, c.height));

        ToolHarness h;
        PlaceInABox(h, WriteFile(dir, c.name, photo));
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        const auto* placed = dynamic_cast<const CPicture*>(h.Drawing().Entities().front().get());
        ASSERT_NE(placed, nullptr);
        EXPECT_EQ(placed->picture.Size(), QSize(c.width, c.height));
        EXPECT_TRUE(placed->picture.Raster().Image() == platform::OpaqueRgb32(expected)) << "the baseline's pixels";

        Tpmtgra reread;
        const CPicture* back = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadBackPicture(costly::DrawingBytes(h.Drawing()), reread, back));
        EXPECT_EQ(back->picture.Raster().Image().size(), QSize(c.width, c.height));
        EXPECT_TRUE(back->picture.Raster().Image() == placed->picture.Raster().Image());
    }
}

// A one-bit picture of the given size, black dots on white every seventh
// pixel, as Qt's writer writes it.
QByteArray OneBitPng(int width, int height)
{
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    for (int y = 0; y < height; y += 7)
        for (int x = 0; x < width; x += 7)
            image.setPixel(x, y, 1);
    return WithQt(image, "png");
}

// A GIF whose screen and frame are the given size, of two colours, with LZW
// data of one pixel: the reader paints the rest.
QByteArray SparseGif(int width, int height)
{
    rlefiles::Bytes gif;
    gif.bytes = QByteArray("GIF89a");
    gif.U16(std::uint16_t(width)).U16(std::uint16_t(height)).U8(0x80).U8(0).U8(0);
    gif.U8(0).U8(0).U8(0).U8(255).U8(255).U8(255);
    gif.U8(0x2C).U16(0).U16(0).U16(std::uint16_t(width)).U16(std::uint16_t(height)).U8(0);
    gif.U8(2).U8(2).U8(0x44).U8(0x01).U8(0).U8(0x3B);  // clear, 0, end
    return gif.bytes;
}

// An Apple icon file holding one PNG: its reader tells no size before it
// reads.
QByteArray PngInIcns(const QByteArray& png)
{
    rlefiles::Bytes entry;
    entry.bytes = QByteArray("ic10");
    entry.U32(qToBigEndian(std::uint32_t(8 + png.size())));
    entry.Add(png);
    rlefiles::Bytes file;
    file.bytes = QByteArray("icns");
    file.U32(qToBigEndian(std::uint32_t(8 + entry.bytes.size())));
    return file.Add(entry.bytes).bytes;
}

// A scan of the given size and format (one bit, a palette of 16 or greys)
// with a line every ninth row and column, as Qt's writer writes it.
QImage Scan(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    image.fill(0);
    QList<QRgb> table;
    for (int i = 0; i < (format == QImage::Format_Mono ? 2 : 16); ++i)
        table.append(i == 0 ? qRgb(255, 255, 255) : qRgb(i * 15, 0, 255 - i * 15));
    if (format != QImage::Format_Grayscale8)
        image.setColorTable(table);
    const int ink = format == QImage::Format_Mono ? 1 : format == QImage::Format_Grayscale8 ? 96 : 9;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (y % 9 == 0 || x % 9 == 0)
                image.setPixel(x, y, format == QImage::Format_Grayscale8 ? qRgb(ink, ink, ink) : uint(ink));
        }
    }
    return image;
}

// Pictures read by Qt's plugins pay the file's decode budget, four bytes a
// pixel of the size their reader declares, before they decode: over it,
// one the reader cannot scale is refused. A picture read at a byte or
// less a pixel (one bit, a palette, greys) is placed whole up to the
// allocation limit from any file, as a JPEG is, and stored as an indexed
// bitmap, so the drawing stays small; the drawing reads back the same.
TEST(PictureTool, OtherKindsPayTheBudgetFromTheirDeclaredSize)
{
    QTemporaryDir dir;
    const QString tooLarge = QStringLiteral("图片太大，不能打开此文件!");
    const QImage greys = Scan(4960, 3508, QImage::Format_Grayscale8);
    const QImage palette = Scan(4960, 3508, QImage::Format_Indexed8);
    const struct Case {
        const char* name;
        QByteArray bytes;
        QSize placed;  // empty: refused as too large
        qint64 storedBelow;
        QImage source;  // the pixels placed, when given
    } cases[] = {
        // 128 MB of pixels from a few kilobytes, over the 64 MB its file
        // allows: placed whole all the same.
        {"1 bit, 8192 x 4096.png", OneBitPng(8192, 4096), QSize(8192, 4096), 8192 / 8 * 4096 + 4096, {}},
        {"1 bit, 600 x 400.png", OneBitPng(600, 400), QSize(600, 400), 76 * 400 + 4096, {}},
        // A3 at 300 dots an inch, 70 MB of pixels.
        {"greys, A3.png", WithQt(greys, "png"), greys.size(), qint64(4960) * 3508 + 4096, greys},
        {"palette, A3.png", WithQt(palette, "png"), palette.size(), qint64(4960) * 3508 + 4096, palette},
        // Its reader cannot scale.
        {"8192 x 4096.gif", SparseGif(8192, 4096), QSize(), 0, {}},
        {"300 x 200.gif", SparseGif(300, 200), QSize(300, 200), 300 * 200 * 3 + 4096, {}},
        // Its reader tells no size until it has read it.
        {"8192 x 4096 png.icns", PngInIcns(OneBitPng(8192, 4096)), QSize(8192, 4096), 8192 / 8 * 4096 + 4096, {}},
        {"600 x 400 png.icns", PngInIcns(OneBitPng(600, 400)), QSize(600, 400), 76 * 400 + 4096, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LT(c.bytes.size(), 1000 * 1000);
        const qint64 pixels = qint64(c.placed.width()) * c.placed.height();
        if (pixels > 16 << 20)
            ASSERT_LT(platform::DecodeBudget::LimitForFileBytes(c.bytes.size()), pixels * 4) << "over its bytes' budget";
        ToolHarness h;
        PlaceInABox(h, WriteFile(dir, c.name, c.bytes));
        if (c.placed.isEmpty()) {
            EXPECT_TRUE(h.Drawing().IsEmpty());
            ASSERT_EQ(h.MessageTexts().size(), 1u);
            EXPECT_EQ(h.MessageTexts()[0], tooLarge);
            continue;
        }
        ASSERT_EQ(h.Drawing().GetCount(), 1);
        const auto* placed = dynamic_cast<const CPicture*>(h.Drawing().Entities().front().get());
        ASSERT_NE(placed, nullptr);
        const QImage& image = placed->picture.Raster().Image();
        EXPECT_EQ(image.size(), c.placed);
        EXPECT_EQ(image.format(), QImage::Format_RGB32);
        EXPECT_EQ(placed->picture.Raster().Kind(), platform::PictureKind::Bmp);
        EXPECT_LT(placed->picture.Bytes().size(), c.storedBelow);
        if (!c.source.isNull())
            EXPECT_TRUE(image == c.source.convertToFormat(QImage::Format_RGB32));
        if (c.placed == QSize(600, 400)) {
            // Its own pixels: a dot every seventh, white between.
            EXPECT_EQ(image.pixel(0, 0), qRgb(0, 0, 0));
            EXPECT_EQ(image.pixel(7, 14), qRgb(0, 0, 0));
            EXPECT_EQ(image.pixel(8, 14), qRgb(255, 255, 255));
        }
        const QByteArray drawing = costly::DrawingBytes(h.Drawing());
        EXPECT_LT(drawing.size(), c.storedBelow + 4096);
        Tpmtgra reread;
        const CPicture* back = nullptr;
        ASSERT_NO_FATAL_FAILURE(ReadBackPicture(drawing, reread, back));
        EXPECT_TRUE(back->picture.Raster().Image() == image);
    }
}

// A metafile's frame is rendered within the half of the file's budget the
// tool leaves it: an 8192 x 8192 one of a few hundred bytes is 256 MB at
// its own size.
TEST(PictureTool, MetafilesAreRenderedWithinTheirShareOfTheBudget)
{
    QTemporaryDir dir;
    const QByteArray emf = rlefiles::Emf(8192, 8192, {});
    const qint64 share = platform::DecodeBudget::LimitForFileBytes(emf.size()) / 2;
    TPictureLoad outcome = TPictureLoad::Unreadable;
    const QImage image = LoadPictureImage(WriteFile(dir, "8192 x 8192.emf", emf), &outcome);
    EXPECT_EQ(outcome, TPictureLoad::Loaded);
    EXPECT_LE(image.sizeInBytes(), share);
    EXPECT_GT(image.sizeInBytes(), share * 99 / 100);
    EXPECT_EQ(image.width(), image.height());
}

}  // namespace
