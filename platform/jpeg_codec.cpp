#include "platform/jpeg_codec.h"

#include <QLoggingCategory>
#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/decode_budget.h"
#include "platform/image_files.h"

namespace platform {

namespace {

// Off by default: damaged files are common and reported through the result.
Q_LOGGING_CATEGORY(lcJpeg, "platform.jpeg", QtInfoMsg)

// RGB32 pixels are 0xffRRGGBB words: B, G, R, 0xff in memory on a
// little-endian machine. The alpha variant makes libjpeg write 0xff into the
// fourth byte, which RGB32 requires (the "X" variant leaves it undefined).
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kRgb32Space = JCS_EXT_BGRA;
#else
constexpr J_COLOR_SPACE kRgb32Space = JCS_EXT_ARGB;
#endif

// Error manager whose error_exit jumps back into our frame instead of
// calling exit(). `pub` must stay the first member: libjpeg only sees it.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    bool warningLogged;
};

// libjpeg calls the monitor before each row of blocks it reads (or each
// call for rows of the picture). `pub` must stay the first member.
struct Monitor {
    jpeg_progress_mgr pub;
    DecodeBudget* budget;
    qint64 allowed;  // blocks, by the file's own bytes
    qint64 blocks;
    int scan;
    JDIMENSION row;  // iMCU rows of `scan` already counted
};

// Blocks in one iMCU row of the scan being read: a row of MCUs when it
// interleaves components, else its one component's sampling rows.
qint64 BlocksPerInputRow(j_decompress_ptr cinfo)
{
    qint64 blocks = qint64(cinfo->MCUs_per_row) * cinfo->blocks_in_MCU;
    if (cinfo->comps_in_scan == 1 && cinfo->cur_comp_info[0])
        blocks *= std::max(1, cinfo->cur_comp_info[0]->v_samp_factor);
    return blocks;
}

[[noreturn]] void EndDecode(j_decompress_ptr cinfo, const char* format, long long limit)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    std::snprintf(err->message, sizeof err->message, format, limit);
    std::longjmp(err->jump, 1);
}

// Ends a decode past kMaxJpegScans scans or past the blocks its file allows.
// The rows read since the last call are counted from libjpeg's own count
// of the scan's rows, however often it calls.
void MonitorProgress(j_common_ptr common)
{
    if (!common->is_decompressor)
        return;
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    if (cinfo->input_scan_number > kMaxJpegScans)
        EndDecode(cinfo, "The picture has more than %lld scans", kMaxJpegScans);
    auto* monitor = reinterpret_cast<Monitor*>(cinfo->progress);
    if (cinfo->input_scan_number != monitor->scan) {
        monitor->scan = cinfo->input_scan_number;
        monitor->row = 0;
    }
    if (cinfo->input_iMCU_row <= monitor->row)
        return;
    const qint64 blocks = qint64(cinfo->input_iMCU_row - monitor->row) * BlocksPerInputRow(cinfo);
    monitor->blocks += blocks;
    monitor->row = cinfo->input_iMCU_row;
    const bool fileAllows = monitor->budget->ReadBlocks(blocks);
    if (monitor->blocks > monitor->allowed)
        EndDecode(cinfo, "The picture has more than %lld blocks to read for its file's size", monitor->allowed);
    if (!fileAllows)
        EndDecode(cinfo, "The file's pictures have more blocks to read than its size allows", 0);
}

[[noreturn]] void ErrorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings after which the pixels are incomplete or wrong: the data ran out
// or the compressed stream is corrupt. libjpeg would go on and paint grey.
bool IsDamagedDataWarning(int code)
{
    switch (code) {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
        return true;
    default:
        return false;
    }
}

void OutputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    qCDebug(lcJpeg, "%s", text);
}

void EmitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0)
        return;  // trace messages
    if (IsDamagedDataWarning(cinfo->err->msg_code))
        ErrorExit(cinfo);
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    ++cinfo->err->num_warnings;
    // A broken file can repeat the same warning for every block.
    if (!err->warningLogged) {
        err->warningLogged = true;
        (*cinfo->err->output_message)(cinfo);
    }
}

void InstallErrorManager(ErrorManager& err)
{
    jpeg_std_error(&err.pub);
    err.pub.error_exit = ErrorExit;
    err.pub.emit_message = EmitMessage;
    err.pub.output_message = OutputMessage;
    err.message[0] = '\0';
    err.warningLogged = false;
}

void SetError(ErrorManager& err, const char* text)
{
    std::snprintf(err.message, sizeof err.message, "%s", text);
}

void ReportError(const ErrorManager& err, QString* error)
{
    if (error)
        *error = QString::fromLatin1(err.message);
}

// ---- decoding ----

struct DecodeState {
    QImage image;
    std::vector<JSAMPROW> rows;
    std::vector<JSAMPLE> inkRow;
    Monitor monitor;
    JpegDecoding* how;
};

// The blocks of the whole picture: every component rounded up to whole
// sampling units of blocks, as a scan of all components walks them.
qint64 FrameBlocks(j_decompress_ptr cinfo)
{
    qint64 total = 0;
    for (int ci = 0; ci < cinfo->num_components; ++ci) {
        const jpeg_component_info& c = cinfo->comp_info[ci];
        const qint64 h = std::max(1, c.h_samp_factor);
        const qint64 v = std::max(1, c.v_samp_factor);
        const qint64 across = (qint64(c.width_in_blocks) + h - 1) / h * h;
        const qint64 down = (qint64(c.height_in_blocks) + v - 1) / v * v;
        total += across * down;
    }
    return total;
}

// libjpeg's buffers of the whole picture's coefficients, which it keeps
// for a file of several scans (progressive or one component a scan),
// whatever the output scaling: two bytes each.
qint64 CoefficientBufferBytes(j_decompress_ptr cinfo)
{
    if (!jpeg_has_multiple_scans(cinfo) && !cinfo->buffered_image)
        return 0;
    return FrameBlocks(cinfo) * qint64(sizeof(JBLOCK));
}

// Ink values to RGB32. Adobe writes CMYK inverted (0 = full ink).
void InkRowToRgb32(const JSAMPLE* ink, uchar* scanLine, int width, bool adobeInverted)
{
    auto* out = reinterpret_cast<QRgb*>(scanLine);
    for (int x = 0; x < width; ++x, ink += 4) {
        int c = ink[0], m = ink[1], y = ink[2], k = ink[3];
        if (!adobeInverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        out[x] = qRgb((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

void ApplyDensity(const jpeg_decompress_struct& cinfo, QImage& image)
{
    if (!cinfo.saw_JFIF_marker || cinfo.X_density == 0 || cinfo.Y_density == 0)
        return;
    double perMetre;
    if (cinfo.density_unit == 1)
        perMetre = 1.0 / 0.0254;
    else if (cinfo.density_unit == 2)
        perMetre = 100.0;
    else
        return;  // only an aspect ratio
    image.setDotsPerMeterX(qRound(cinfo.X_density * perMetre));
    image.setDotsPerMeterY(qRound(cinfo.Y_density * perMetre));
}

// setjmp lives here. While libjpeg runs, no C++ object with a destructor may
// be alive in this frame (a longjmp would skip it): everything that outlives
// a call is in `state`, owned by the caller.
bool RunDecode(jpeg_decompress_struct& cinfo, ErrorManager& err, const QByteArray& bytes, DecodeState& state)
{
    if (setjmp(err.jump))
        return false;
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    state.monitor.pub.progress_monitor = MonitorProgress;
    state.monitor.budget = state.how->budget;
    state.monitor.allowed = DecodeBudget::BlocksForFileBytes(bytes.size());
    cinfo.progress = &state.monitor.pub;
    jpeg_read_header(&cinfo, TRUE);
    state.how->fullSize = QSize(int(std::min<JDIMENSION>(cinfo.image_width, INT_MAX)),
                                int(std::min<JDIMENSION>(cinfo.image_height, INT_MAX)));

    const bool ink = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = ink ? JCS_CMYK : kRgb32Space;
    // Any decode reads every block of the picture at least once, and a file
    // of one scan exactly once: whether its file allows that is known
    // before any memory is taken. It also bounds libjpeg's coefficient
    // buffers of a small file.
    if (FrameBlocks(&cinfo) > std::min(state.monitor.allowed, state.how->budget->BlocksLeft())) {
        state.how->tooLarge = true;
        SetError(err, "The picture is too large");
        return false;
    }
    // The coefficient buffers live only while the decode runs: they are
    // bounded on their own, not paid out of what the file keeps. They
    // are the same at every scaling.
    if (CoefficientBufferBytes(&cinfo) > JpegCoefficientBytesAllowed()) {
        state.how->tooLarge = true;
        SetError(err, "The picture is too large");
        return false;
    }
    // The header's size first, so a forged one takes no pixel memory: the
    // pixels and a row of ink values, at the largest scaling that fits the
    // limits and the budget. The work is bounded by the blocks, so one
    // picture at the allocation limit fits any file.
    JpegDecoding& how = *state.how;
    // An arithmetic-coded header of a few hundred bytes can declare a
    // picture at the allocation limit: past the file floor, its pixels grow
    // with its own bytes. Huffman codes take at least a bit a block, so
    // their blocks are bounded by the file already.
    const qint64 ownPixelBytes = cinfo.arith_code
                                     ? std::max(JpegPixelBytesAllowed(bytes.size()), how.budget->Limit())
                                     : std::numeric_limits<qint64>::max();
    bool taken = false;
    for (int denominator = 1; denominator <= (how.shrinkToFit ? 8 : 1) && !taken; denominator *= 2) {
        cinfo.scale_num = 1;
        cinfo.scale_denom = static_cast<unsigned int>(denominator);
        jpeg_calc_output_dimensions(&cinfo);
        const qint64 w = cinfo.output_width;
        const qint64 h = cinfo.output_height;
        const qint64 pixelBytes = w * h * 4 + (ink ? w * 4 : 0);
        taken = DecodedPictureAllowed(w, h) && pixelBytes <= ownPixelBytes && how.budget->TakeWorkBounded(pixelBytes);
        if (taken)
            how.denominator = denominator;
    }
    if (!taken) {
        how.tooLarge = true;
        SetError(err, "The picture is too large");
        return false;
    }
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    state.image = NewDecodedPicture(width, height, QImage::Format_RGB32);
    if (state.image.isNull()) {
        SetError(err, "Out of memory for the picture");
        return false;
    }
    ApplyDensity(cinfo, state.image);

    jpeg_start_decompress(&cinfo);
    if (!ink) {
        state.rows.resize(static_cast<size_t>(height));
        for (int y = 0; y < height; ++y)
            state.rows[static_cast<size_t>(y)] = state.image.scanLine(y);
        while (cinfo.output_scanline < cinfo.output_height) {
            if (jpeg_read_scanlines(&cinfo, state.rows.data() + cinfo.output_scanline,
                                    cinfo.output_height - cinfo.output_scanline) == 0) {
                SetError(err, "Premature end of JPEG file");
                return false;
            }
        }
    } else {
        state.inkRow.resize(static_cast<size_t>(width) * 4);
        JSAMPROW row = state.inkRow.data();
        while (cinfo.output_scanline < cinfo.output_height) {
            const int y = static_cast<int>(cinfo.output_scanline);
            if (jpeg_read_scanlines(&cinfo, &row, 1) != 1) {
                SetError(err, "Premature end of JPEG file");
                return false;
            }
            InkRowToRgb32(row, state.image.scanLine(y), width, cinfo.saw_Adobe_marker);
        }
    }
    jpeg_finish_decompress(&cinfo);
    return true;
}

// ---- encoding ----

// Destination manager that appends to a QByteArray.
struct ByteArrayDestination {
    jpeg_destination_mgr pub;
    QByteArray* out;
    qsizetype initialSize;
};

// Resizes without letting an exception cross libjpeg's C frames.
bool TryResize(QByteArray& bytes, qsizetype size)
{
    try {
        bytes.resize(size);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void InitDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
    if (!TryResize(*dest->out, dest->initialSize))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(dest->out->data());
    dest->pub.free_in_buffer = static_cast<size_t>(dest->out->size());
}

// Called when the whole buffer is full.
boolean EmptyOutputBuffer(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
    const qsizetype used = dest->out->size();
    if (!TryResize(*dest->out, used * 2))
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 1);
    dest->pub.next_output_byte = reinterpret_cast<JOCTET*>(dest->out->data()) + used;
    dest->pub.free_in_buffer = static_cast<size_t>(dest->out->size() - used);
    return TRUE;
}

void TermDestination(j_compress_ptr cinfo)
{
    auto* dest = reinterpret_cast<ByteArrayDestination*>(cinfo->dest);
    dest->out->truncate(dest->out->size() - static_cast<qsizetype>(dest->pub.free_in_buffer));
}

struct EncodeState {
    QImage image;  // opaque RGB32
    std::vector<JSAMPROW> rows;
    QByteArray bytes;
    ByteArrayDestination dest;
    int quality;
};

UINT16 DensityDpi(int dotsPerMetre)
{
    return static_cast<UINT16>(std::clamp(qRound(dotsPerMetre * 0.0254), 1, 65535));
}

// As RunDecode: no C++ object with a destructor alive here across libjpeg.
bool RunEncode(jpeg_compress_struct& cinfo, ErrorManager& err, EncodeState& state)
{
    if (setjmp(err.jump))
        return false;
    jpeg_create_compress(&cinfo);
    cinfo.dest = &state.dest.pub;
    cinfo.image_width = static_cast<JDIMENSION>(state.image.width());
    cinfo.image_height = static_cast<JDIMENSION>(state.image.height());
    cinfo.input_components = 4;
    cinfo.in_color_space = kRgb32Space;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, state.quality, TRUE);
    // 4:4:4: chroma at full resolution, or sharp colour edges bleed.
    for (int i = 0; i < cinfo.num_components; ++i) {
        cinfo.comp_info[i].h_samp_factor = 1;
        cinfo.comp_info[i].v_samp_factor = 1;
    }
    cinfo.optimize_coding = TRUE;
    cinfo.density_unit = 1;
    cinfo.X_density = DensityDpi(state.image.dotsPerMeterX());
    cinfo.Y_density = DensityDpi(state.image.dotsPerMeterY());

    jpeg_start_compress(&cinfo, TRUE);
    while (cinfo.next_scanline < cinfo.image_height)
        jpeg_write_scanlines(&cinfo, state.rows.data() + cinfo.next_scanline,
                             cinfo.image_height - cinfo.next_scanline);
    jpeg_finish_compress(&cinfo);
    return true;
}

}  // namespace

qint64 JpegPixelBytesAllowed(qint64 jpegBytes)
{
    const qint64 most = std::numeric_limits<qint64>::max() / kJpegPixelBytesPerByte;
    return std::max(DecodeBudget::kFloorBytes, std::clamp<qint64>(jpegBytes, 0, most) * kJpegPixelBytesPerByte);
}

qint64 JpegCoefficientBytesAllowed()
{
    // Three components at full resolution, 64 coefficients of two bytes a
    // block: six bytes a pixel.
    return DecodedPicturePixelsAllowed() * 6;
}

QImage DecodeJpeg(const QByteArray& bytes, QString* error)
{
    JpegDecoding how;
    return DecodeJpeg(bytes, how, error);
}

QImage DecodeJpeg(const QByteArray& bytes, JpegDecoding& how, QString* error)
{
    how.tooLarge = false;
    how.denominator = 1;
    how.fullSize = QSize();
    how.blocks = 0;
    DecodeBudgetPtr own;
    if (!how.budget) {
        own = DecodeBudget::ForFileBytes(bytes.size());
        how.budget = own.get();
    }
    ErrorManager err;
    InstallErrorManager(err);
    jpeg_decompress_struct cinfo{};
    cinfo.err = &err.pub;
    DecodeState state;
    state.monitor = Monitor{};
    state.how = &how;
    bool ok = false;
    try {
        ok = RunDecode(cinfo, err, bytes, state);
    } catch (const std::bad_alloc&) {
        SetError(err, "Out of memory for the picture");
    }
    jpeg_destroy_decompress(&cinfo);
    how.blocks = state.monitor.blocks;
    if (own)
        how.budget = nullptr;
    if (!ok) {
        ReportError(err, error);
        return {};
    }
    return std::move(state.image);
}

bool EncodeJpeg(const QImage& image, int quality, QByteArray* out, QString* error)
{
    if (image.isNull()) {
        if (error)
            *error = QStringLiteral("No picture to encode");
        return false;
    }
    ErrorManager err;
    InstallErrorManager(err);
    jpeg_compress_struct cinfo{};
    cinfo.err = &err.pub;
    EncodeState state;
    bool ok = false;
    try {
        state.image = OpaqueRgb32(image);
        if (state.image.isNull())
            throw std::bad_alloc();  // the only way a non-null image gives none
        state.quality = std::clamp(quality, 1, 100);
        const int height = state.image.height();
        state.rows.resize(static_cast<size_t>(height));
        // libjpeg only reads the rows; its prototype is not const.
        for (int y = 0; y < height; ++y)
            state.rows[static_cast<size_t>(y)] = const_cast<uchar*>(state.image.constScanLine(y));
        state.dest.pub.init_destination = InitDestination;
        state.dest.pub.empty_output_buffer = EmptyOutputBuffer;
        state.dest.pub.term_destination = TermDestination;
        state.dest.out = &state.bytes;
        state.dest.initialSize = 65536 + qsizetype(state.image.width()) * height;
        ok = RunEncode(cinfo, err, state);
    } catch (const std::bad_alloc&) {
        SetError(err, "Out of memory for the picture");
    }
    jpeg_destroy_compress(&cinfo);
    if (!ok) {
        ReportError(err, error);
        return false;
    }
    *out = std::move(state.bytes);
    return true;
}

}  // namespace platform
