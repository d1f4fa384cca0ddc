// A ".jpg" file of a camera's photo whose pixels fit the allocation limit
// is shown whole however well it compresses; one beyond it is shown at the
// largest of libjpeg's scalings that fits, keeps its own size, and is
// written back byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "libjpeg_photos.h"
#include "platform/decode_budget.h"
#include "platform/image_files.h"

using namespace platform;

TEST(PhotoFiles, APhotoIsDecodedWholeAndOneOverTheLimitSmaller)
{
    // 12 megapixels, progressive, 4:2:0: 36 MB of coefficients and 48 MB
    // of pixels, more together than the 64 MB its file's bytes allow.
    {
        const QByteArray photo = photos::LibjpegPhoto(4000, 3000, true);
        ASSERT_LT(DecodeBudget::LimitForFileBytes(photo.size()), qint64(84) << 20);
        const PictureFile picture = PictureFile::FromBytes(photo);
        ASSERT_FALSE(picture.Failed()) << picture.ErrorText().toStdString();
        EXPECT_EQ(picture.Image().size(), QSize(4000, 3000));
    }
    // 48 megapixels, progressive: 192 MB of pixels, over the 128 MB a
    // picture may have; 48 MB at half.
    const QByteArray photo = photos::LibjpegPhoto(8000, 6000, true, 50);
    ASSERT_LT(photo.size(), 2000 * 1000);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(photo);
    file.close();

    const PictureFile picture = PictureFile::FromFile(path);
    ASSERT_FALSE(picture.Failed()) << picture.ErrorText().toStdString();
    EXPECT_EQ(picture.Kind(), PictureKind::Jpeg);
    EXPECT_EQ(picture.Image().size(), QSize(4000, 3000));
    EXPECT_EQ(picture.Size(), QSize(8000, 6000));
    EXPECT_EQ(picture.Width(), 8000);
    EXPECT_EQ(picture.Height(), 6000);
    // The middle of the photo: half red, half green, over a blue tile.
    const QRgb middle = picture.Image().pixel(2000, 1500);
    EXPECT_NEAR(qRed(middle), 127, 8);
    EXPECT_NEAR(qGreen(middle), 127, 8);

    const QString saved = dir.filePath(QStringLiteral("saved.jpg"));
    ASSERT_TRUE(picture.SaveToFile(saved));
    QFile back(saved);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), photo);
}
