// Picture files of the sheet, the selection as a bitmap, and the copy of
// the selection into the application clipboard.
#include <QFileInfo>
#include <QIODevice>

#include <cmath>

#include "document/drawing.h"
#include "document/rendering_support.h"
#include "entity/entity.h"
#include "entity/entity_list.h"
#include "platform/binary_file.h"
#include "platform/block_arena.h"
#include "platform/canvas.h"
#include "platform/clipboard.h"
#include "platform/jpeg_codec.h"
#include "platform/image_files.h"
#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_writers.h"
#include "platform/metafile/written_bitmaps.h"
#include "platform/user_messages.h"
#include "support/canvas_text.h"

namespace {

enum class TPictureFormat { Unknown, Wmf, Emf, Bmp, Jpg };

// Only the last suffix counts, in any letter case: "plan.v2.WMF" is Wmf, while "jpeg" or no suffix
// at all is Unknown.
TPictureFormat FormatOf(const QString& path)
{
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("wmf"))
        return TPictureFormat::Wmf;
    if (ext == QLatin1String("emf"))
        return TPictureFormat::Emf;
    if (ext == QLatin1String("bmp"))
        return TPictureFormat::Bmp;
    if (ext == QLatin1String("jpg"))
        return TPictureFormat::Jpg;
    return TPictureFormat::Unknown;
}

// Takes what is written and keeps none of it: a record's size, counted
// without the record held in memory.
class TDiscardingDevice final : public QIODevice {
protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Reports every byte as taken, so the writer does not see a short write.
    qint64 writeData(const char*, qint64 size) override { return size; }
};

// Metafile coordinates are 16-bit in WMF: no side beyond that.
bool MetafileSizeUsable(double width, double height)
{
    // EMF goes through this test as well. 32767 is the largest signed 16-bit value, so 32768 is
    // refused, and the floor of 1 keeps the later casts to int from giving an empty side.
    return std::isfinite(width) && std::isfinite(height) && width >= 1.0 && height >= 1.0 && width <= 32767.0 &&
           height <= 32767.0;
}

}  // namespace

void Tpmtgra::DrawExportPage(platform::Canvas& canvas, double drawingScale, int width, int height) const
{
    TDrawMode mode;
    // The halves are whole numbers: a page of 794 by 1123 pixels passes 397 and 561.
    mode.Init(&canvas, DrawNormal, 1.0, drawingScale, width / 2, height / 2, 0.0, 0.0);
    // Copied while `mode` is still as Init left it, so nothing DrawForOutput does to `mode`
    // reaches the frame and tables. The white fill has to come first, or it would cover the
    // drawing.
    TDrawMode page = mode;
    FillPageWhite(page, pageWidth, pageHeight);
    DrawForOutput(mode);
    DrawFrameAndTables(page);
}

// Settles the format first, then builds the complete picture in memory, and only then touches the
// file. The formats differ in how `bytes` is filled and share the write at the end, so a failed
// encoding that leaves it empty and a failed write end in the same warning and result.
TExportResult Tpmtgra::ExportPicture(const QString& path) const
{
    const TPictureFormat format = FormatOf(path);
    if (format == TPictureFormat::Unknown) {
        platform::ShowWarning(QStringLiteral("不支持的图片格式：%1").arg(QFileInfo(path).fileName()));
        return TExportResult::UnknownFormat;
    }

    const double width = WholeScreenPixels(pageWidth);
    const double height = WholeScreenPixels(pageHeight);
    QByteArray bytes;
    if (format == TPictureFormat::Wmf || format == TPictureFormat::Emf) {
        if (!MetafileSizeUsable(width, height)) {
            WarnOutputBitmapSize();
            return TExportResult::SizeRefused;
        }
        platform::MetafileCanvas canvas{int(width), int(height)};
        // Its bitmaps may cost what the drawing's file holds, as a read
        // of it may.
        TDiscardingDevice discarded;
        // A QIODevice refuses writes until it is opened.
        discarded.open(QIODevice::WriteOnly);
        platform::BinaryWriter file(&discarded);
        // The whole record is written just to learn its length, which sets the bitmap budget. The
        // budget must be in place before the page is drawn, since drawing is what adds bitmaps to
        // the canvas.
        WriteFileRecord(file);
        canvas.SetBitmapBudget(platform::WrittenBitmapBudget::LimitForSourceBytes(file.Position()));
        DrawExportPage(canvas, 1.0, int(width), int(height));
        bytes = format == TPictureFormat::Wmf ? platform::WritePlaceableMetafile(canvas)
                                              : platform::WriteEnhancedMetafile(canvas);
    } else {
        QImage bitmap = NewOutputBitmap(width, height);
        if (bitmap.isNull())
            return TExportResult::SizeRefused;
        {
            // The enclosing braces end the canvas's life before the bitmap is read for encoding.
            platform::PainterCanvas canvas(&bitmap, support::kScreenPixelsPerInch, support::kScreenPixelsPerInch);
            DrawExportPage(canvas, settings.ScaleInUse(), bitmap.width(), bitmap.height());
        }
        if (format == TPictureFormat::Bmp) {
            bytes = platform::EncodeBmp24(bitmap);
        } else {
            QString error;
            // A failure is only logged here; the check for empty bytes below is what reports it to
            // the user.
            if (!platform::EncodeJpeg(bitmap, 100, &bytes, &error))
                qWarning() << "JPEG encoding failed:" << error;
        }
    }

    if (bytes.isEmpty() || !platform::WriteFileAtomically(path, bytes)) {
        platform::ShowWarning(QStringLiteral("图片文件保存失败：%1").arg(path));
        return TExportResult::WriteFailed;
    }
    return TExportResult::Written;
}

void Tpmtgra::WarnNothingSelected()
{
    platform::MessageRequest request;
    request.caption = QStringLiteral("提示");
    request.text = QStringLiteral("至少选择一个图元!");
    request.icon = platform::MessageIcon::Warning;
    platform::ShowMessage(request);
}

// Returns a null image when nothing is selected, after a warning, or when no bitmap of the needed
// size can be had. Entities on hidden layers count towards the extent but are not drawn.
QImage Tpmtgra::SelectionBitmap() const
{
    if (selection_.empty()) {
        WarnNothingSelected();
        return {};
    }

    const double ds = settings.ScaleInUse();
    // Must precede UnionExtent, because texts of a paper size measure according to the scale noted
    // here.
    for (const CEntity* e : selection_)
        e->NoteExtentDrawingScale(ds);
    TBox2D extent;
    UnionExtent(TEntitySpan(selection_.data(), selection_.size()), extent);
    // One paper unit expressed in document units. At a scale of 100, an extent 5000 wide grows to
    // 5200, which the division below turns into 52 on paper: the original 50 and 1 on each side.
    const double margin = 1.0 * ds;
    extent.minX -= margin;
    extent.minY -= margin;
    extent.maxX += margin;
    extent.maxY += margin;

    // Paper size of the grown extent at the bitmap's (screen) resolution.
    const double width = WholeScreenPixels(std::abs(extent.maxX - extent.minX) / ds);
    const double height = WholeScreenPixels(std::abs(extent.maxY - extent.minY) / ds);
    QImage bitmap = NewOutputBitmap(width, height);
    if (bitmap.isNull())
        return {};
    {
        platform::PainterCanvas canvas(&bitmap, support::kScreenPixelsPerInch, support::kScreenPixelsPerInch);
        TDrawMode mode;
        mode.Init(&canvas, DrawNormal, ds, ds, 0.0, 0.0, 0.0, 0.0);
        // The top edge is maxY because document y grows upwards while bitmap rows run down. It
        // follows Init, which sets an origin of its own.
        mode.SetTopLeft(extent.minX, extent.maxY);
        TCanvasCheckpoint checkpoint(&canvas);
        bool logged = false;
        for (CEntity* e : selection_)
            if (IsLayerVisible(e->layer))
                DrawGuarded(e, checkpoint, logged, [&] { DrawEntity(e, mode); });
    }
    return bitmap;
}

bool Tpmtgra::CopyPictureToClipboard() const
{
    // SelectionBitmap has already warned about an empty selection, so a null image only needs
    // false here.
    const QImage bitmap = SelectionBitmap();
    if (bitmap.isNull())
        return false;
    platform::SetClipboardImage(bitmap);
    return true;
}

void Tpmtgra::CopySelection(std::deque<std::unique_ptr<CEntity>>& clipboard) const
{
    // Returning before the clear keeps the earlier clipboard content when nothing is selected.
    if (selection_.empty())
        return;
    clipboard.clear();
    // The clipboard's copies are replaced together.
    platform::TArenaScope arena;
    // Clones in selection order, so the content survives when a cut deletes the originals right
    // afterwards.
    for (const CEntity* e : selection_)
        clipboard.push_back(e->Clone());
}
