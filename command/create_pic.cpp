#include "command/create_pic.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>

#include "command/tool_host.h"
#include "document/drawing.h"
#include "entity/graphic_block.h"
#include "entity/picture.h"
#include "entity/slanted_text.h"
#include "command/create_mtext.h"
#include "platform/decode_budget.h"
#include "platform/image_files.h"
#include "platform/jpeg_codec.h"
#include "platform/metafile.h"
#include "platform/read_error.h"
#include "platform/user_messages.h"

namespace {

bool LooksLikeMetafile(const QByteArray& bytes)
{
    if (bytes.size() < 4)
        return false;
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    const quint32 first = quint32(b[0]) | quint32(b[1]) << 8 | quint32(b[2]) << 16 | quint32(b[3]) << 24;
    return first == 1 /* EMR_HEADER */ || first == 0x9AC6CDD7u /* placeable key */;
}

bool IsIndexed(QImage::Format format)
{
    return format == QImage::Format_Mono || format == QImage::Format_MonoLSB || format == QImage::Format_Indexed8;
}

// Read and stored at a byte or less a pixel: a scan of one bit, a
// palette or greys.
bool ReadAtAByte(QImage::Format format)
{
    return IsIndexed(format) || format == QImage::Format_Grayscale8;
}

// Greys as indices into a table of the 256 greys, so they are stored at a
// byte a pixel.
QImage GreysAsIndexed(const QImage& grey)
{
    QImage indexed(grey.size(), QImage::Format_Indexed8);
    if (indexed.isNull())
        return {};
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = qRgb(i, i, i);
    indexed.setColorTable(table);
    for (int y = 0; y < grey.height(); ++y)
        std::memcpy(indexed.scanLine(y), grey.constScanLine(y), size_t(grey.width()));
    indexed.setDotsPerMeterX(grey.dotsPerMeterX());
    indexed.setDotsPerMeterY(grey.dotsPerMeterY());
    return indexed;
}

// The largest size of the proportions of `size` whose drawable pixels
// (four bytes each) fit `bytes`; empty when not even one pixel does.
QSize FittedSize(const QSize& size, qint64 bytes)
{
    const double scale = std::sqrt(double(std::max<qint64>(0, bytes / 4)) / (double(size.width()) * size.height()));
    QSize fitted(int(size.width() * scale), int(size.height() * scale));
    while (!fitted.isEmpty() && qint64(fitted.width()) * fitted.height() * 4 > bytes)
        fitted = QSize(fitted.width() - 1, fitted.height() - 1);
    return fitted.isEmpty() ? QSize() : fitted.expandedTo(QSize(1, 1));
}

// PNG, GIF, TIFF and the rest through Qt's plugins, paid from the budget
// before they decode: the drawable pixels (four bytes each) of the size
// the reader declares. A picture over what is left is read smaller where
// that can be done: an indexed one (at most a byte a pixel) is read whole
// and scaled by its nearest pixels, so it stays indexed; any other where
// its reader scales. Else, or beyond the picture limits, it is too large.
// A reader that cannot tell the size up front is paid after reading.
QImage ReadWithQtPlugins(const QByteArray& bytes, platform::DecodeBudget& budget, TPictureLoad& result)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    QSize wanted = declared;
    if (declared.isValid()) {
        if (!PictureSizeAllowed(declared)) {
            result = TPictureLoad::TooLarge;
            return {};
        }
        // A picture of a byte or less a pixel costs a pass over its pixels
        // and their 32-bit copy: like a JPEG's, one up to the allocation
        // limit is read whole from any file, so a scan that compresses well
        // is not made smaller.
        const bool small = ReadAtAByte(reader.imageFormat());
        const qint64 pixels = qint64(declared.width()) * declared.height() * 4;
        if (!(small ? budget.TakeWorkBounded(pixels) : budget.Take(pixels))) {
            const bool scales = small || reader.supportsOption(QImageIOHandler::ScaledSize);
            wanted = FittedSize(declared, budget.Left());
            if (!scales || !wanted.isValid() || !budget.Take(qint64(wanted.width()) * wanted.height() * 4)) {
                result = TPictureLoad::TooLarge;
                return {};
            }
            if (!small)
                reader.setScaledSize(wanted);
        }
    }
    QImage image = reader.read();
    if (image.isNull())
        return {};
    // A size not told up front, or more than was told, is paid now.
    const bool paid = declared.isValid() && image.width() <= declared.width() && image.height() <= declared.height();
    const qint64 pixels = qint64(image.width()) * image.height() * 4;
    if (!PictureSizeAllowed(image.size()) ||
        (!paid && !(ReadAtAByte(image.format()) ? budget.TakeWorkBounded(pixels) : budget.Take(pixels)))) {
        result = TPictureLoad::TooLarge;
        return {};
    }
    if (wanted.isValid() && image.size() != wanted && declared.isValid() && wanted != declared)
        image = image.scaled(wanted, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    if (!image.isNull())
        result = TPictureLoad::Loaded;
    return image;
}

}  // namespace

QString PictureOpenFilter()
{
    return QStringLiteral(
        "所有图片 (*.tiff *.tif *.wmf *.emf *.ico *.png *.gif *.jpeg *.jpg *.bmp);;"
        "TIFF (*.tiff *.tif);;图元文件 (*.wmf);;增强图元文件 (*.emf);;图标 (*.ico);;"
        "PNG (*.png);;GIF (*.gif);;JPEG (*.jpeg *.jpg);;位图 (*.bmp)");
}

bool PictureSizeAllowed(const QSize& size)
{
    return platform::DecodedPictureAllowed(size.width(), size.height());
}

QImage LoadPictureImage(const QString& path, TPictureLoad* outcome)
{
    TPictureLoad unused;
    TPictureLoad& result = outcome ? *outcome : unused;
    result = TPictureLoad::Unreadable;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    if (bytes.isEmpty())
        return {};
    const platform::DecodeBudgetPtr budget = platform::DecodeBudget::ForFileBytes(bytes.size());
    auto tooLarge = [&result] {
        result = TPictureLoad::TooLarge;
        return QImage();
    };
    auto loaded = [&result](QImage image) {
        if (!image.isNull())
            result = TPictureLoad::Loaded;
        return image;
    };
    try {
        if (LooksLikeMetafile(bytes)) {
            platform::Metafile metafile;
            if (!metafile.Load(bytes, budget))
                return {};
            // Any frame is rendered, scaled down to the limits; half the
            // budget is left for the bitmaps it holds.
            const qint64 share = budget->Left() / 2;
            const QImage image = TBlockPicture(metafile).ToImage(share);
            if (image.isNull())
                return {};
            budget->Take(image.sizeInBytes());
            return loaded(image);
        }
        const platform::PictureKind kind = platform::PictureKindFromBytes(bytes);
        if (kind == platform::PictureKind::Jpeg) {
            platform::JpegDecoding how;
            how.budget = budget.get();
            how.shrinkToFit = true;
            const QImage image = platform::DecodeJpeg(bytes, how);
            return how.tooLarge ? tooLarge() : loaded(image);
        }
        if (kind != platform::PictureKind::None) {
            const platform::PictureFile picture = platform::PictureFile::FromBytes(bytes, kind, budget.get());
            if (picture.TooLarge())
                return tooLarge();
            return picture.Failed() ? QImage() : loaded(picture.Image());
        }
        return ReadWithQtPlugins(bytes, *budget, result);
    } catch (const std::exception&) {
        return {};
    }
}

platform::PictureFile PictureToolBitmap(const QImage& image)
{
    // An indexed picture (a 1-bit PNG, say) stays indexed in its bitmap, as
    // the bitmap file keeps it, and greys are made one: a 24-bit one would
    // take three bytes a pixel.
    if (image.format() == QImage::Format_Grayscale8) {
        const QImage indexed = GreysAsIndexed(image);
        if (!indexed.isNull())
            return platform::PictureFile::FromImage(indexed, platform::PictureKind::Bmp);
    }
    return platform::PictureFile::FromImage(image, platform::PictureKind::Bmp);
}

CCreatepic::CCreatepic() = default;

CCreatepic::~CCreatepic() = default;

int CCreatepic::LButtonDown(TDrawMode& view, Tpmtgra* drawing, int, TPosition2D& point)
{
    ++clickCount;
    if (clickCount == 1) {
        startPoint = endPoint = point;
        return 0;
    }
    if (clickCount != 2)
        return 0;
    DrawRubberShape(view, endPoint);
    endPoint = point;
    if (startPoint.DistanceTo(endPoint) < 1e-4)
        endPoint = TPosition2D(startPoint.x + 5.0, startPoint.y - 5.0);
    const TPosition2D topLeft(std::min(startPoint.x, endPoint.x), std::max(startPoint.y, endPoint.y));
    const TPosition2D bottomRight(std::max(startPoint.x, endPoint.x), std::min(startPoint.y, endPoint.y));
    clickCount = 0;
    finished = true;

    TToolHost* host = ToolHost();
    const QString path = host ? host->AskOpenFileName(QString(), PictureOpenFilter()) : QString();
    if (path.isEmpty())
        return 0;
    // Everything is built before anything is appended, so a failure leaves
    // the drawing as it was.
    std::unique_ptr<CPicture> picture;
    TPictureLoad outcome = TPictureLoad::Unreadable;
    try {
        const QImage image = LoadPictureImage(path, &outcome);
        if (!image.isNull()) {
            const platform::PictureFile bitmap = PictureToolBitmap(image);
            if (!bitmap.Failed() && !bitmap.IsEmpty()) {
                picture = std::make_unique<CPicture>(topLeft, bottomRight, TBlockPicture(bitmap), QStringLiteral(".bmp"));
                picture->SetName(QFileInfo(path).completeBaseName());
            }
        }
    } catch (const std::exception&) {
        picture.reset();
    }
    if (!picture) {
        platform::MessageRequest warning;
        warning.caption = QStringLiteral("警告");
        warning.text = outcome == TPictureLoad::TooLarge ? QStringLiteral("图片太大，不能打开此文件!")
                                                         : QStringLiteral("不能打开此文件!");
        warning.icon = platform::MessageIcon::Warning;
        platform::ShowMessage(warning);
        return 0;
    }
    std::unique_ptr<CEntity> caption;
    platform::MessageRequest question;
    question.caption = QStringLiteral("提示");
    question.text = QStringLiteral("需要显示该图片的名称吗?");
    question.icon = platform::MessageIcon::Question;
    question.buttons = platform::MessageButtons::YesNo;
    if (platform::ShowMessage(question) == platform::MessageResult::Yes) {
        // Along the bottom edge from its left end.
        caption = std::make_unique<CRText>(picture->p3, picture->p2, picture->p3, picture->p2, picture->name,
                                           DefaultTextFont(10));
    }
    if (!drawing)
        return 0;
    TDrawMode normal = view;
    normal.drawKind = DrawNormal;
    picture->Draw(normal);
    CEntity* added = picture.get();
    drawing->AddEntity(std::move(picture));
    if (caption)
        drawing->AddEntity(std::move(caption));
    drawing->ClearSelection();
    drawing->AddToSelection(added);
    drawing->SetModified(true);
    return 0;
}
