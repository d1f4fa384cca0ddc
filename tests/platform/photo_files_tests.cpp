// A ".jpg" file of a camera's photo that does not fit its decode budget at
// full size is shown at the largest of libjpeg's scalings that fits, keeps
// its own size, and is written back byte for byte.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "libjpeg_photos.h"
#include "platform/decode_budget.h"
#include "platform/image_files.h"

using namespace platform;

TEST(PhotoFiles, APhotoOverTheBudgetIsDecodedSmallerAndSavedAsRead)
{
    // 12 megapixels, progressive, 4:2:0: 36 MB of coefficients and 48 MB
    // of pixels at full size, over the 64 MB floor; 12 MB of pixels at half.
    const QByteArray photo = photos::LibjpegPhoto(4000, 3000, true);
    ASSERT_LT(DecodeBudget::LimitForFileBytes(photo.size()), qint64(84) << 20);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("photo.jpg"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(photo);
    file.close();

    const PictureFile picture = PictureFile::FromFile(path);
    ASSERT_FALSE(picture.Failed()) << picture.ErrorText().toStdString();
    EXPECT_EQ(picture.Kind(), PictureKind::Jpeg);
    EXPECT_EQ(picture.Image().size(), QSize(2000, 1500));
    EXPECT_EQ(picture.Size(), QSize(4000, 3000));
    EXPECT_EQ(picture.Width(), 4000);
    EXPECT_EQ(picture.Height(), 3000);
    // The middle of the photo: half red, half green, over a blue tile.
    const QRgb middle = picture.Image().pixel(1000, 750);
    EXPECT_NEAR(qRed(middle), 127, 8);
    EXPECT_NEAR(qGreen(middle), 127, 8);

    const QString saved = dir.filePath(QStringLiteral("saved.jpg"));
    ASSERT_TRUE(picture.SaveToFile(saved));
    QFile back(saved);
    ASSERT_TRUE(back.open(QIODevice::ReadOnly));
    EXPECT_EQ(back.readAll(), photo);
}
