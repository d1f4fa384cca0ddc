#include <cmath>

#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_records.h"
#include "platform/metafile/metafile_writers.h"

namespace platform {

namespace {

// A reference device whose millimetres hold whole pixels at 96 dpi.
constexpr int kDeviceWidth = 1920;
constexpr int kDeviceHeight = 1440;
constexpr int kDeviceWidthMm = 508;
constexpr int kDeviceHeightMm = 381;

}  // namespace

QByteArray WriteEnhancedMetafile(const MetafileCanvas& recording)
{
    const QByteArray& body = recording.RecordBytes();
    constexpr int kEofSize = 20;
    const qint64 total = emf::HeaderSizeWithMicrometres + body.size() + kEofSize;
    const QSize size = recording.Size();
    const QRect drawn = recording.DrawnBounds();

    RecordFields h;
    h.U32(emf::Header);
    h.U32(emf::HeaderSizeWithMicrometres);
    if (drawn.isEmpty())
        h.Box(QRect(QPoint(0, 0), QPoint(-1, -1)));
    else
        h.Box(drawn);
    // The frame, in 0.01 mm, spans the whole picture.
    auto hundredths = [](int pixels) { return std::int32_t(std::lround(pixels * 2540.0 / MetafileCanvas::kDpi)); };
    h.I32(0);
    h.I32(0);
    h.I32(hundredths(size.width()));
    h.I32(hundredths(size.height()));
    h.U32(emf::Signature);
    h.U32(emf::Version);
    h.U32(std::uint32_t(total));
    h.U32(recording.RecordCount() + 2);
    h.U16(std::uint16_t(std::min(recording.HandleCount(), 0xFFFF)));
    h.U16(0);
    h.U32(0);  // no description
    h.U32(0);
    h.U32(0);  // no palette
    h.I32(kDeviceWidth);
    h.I32(kDeviceHeight);
    h.I32(kDeviceWidthMm);
    h.I32(kDeviceHeightMm);
    h.U32(0);  // no pixel format
    h.U32(0);
    h.U32(0);  // no OpenGL
    h.I32(kDeviceWidthMm * 1000);
    h.I32(kDeviceHeightMm * 1000);

    QByteArray out;
    out.reserve(total);
    out.append(h.bytes);
    out.append(body);
    RecordFields eof;
    eof.U32(emf::Eof);
    eof.U32(kEofSize);
    eof.U32(0);   // palette entries
    eof.U32(16);  // offset of the (empty) palette
    eof.U32(kEofSize);
    out.append(eof.bytes);
    return out;
}

}  // namespace platform
