/*
 * Measures, wraps and draws text on a canvas, converts between millimetres and pixels, and sets
 * rotated transforms. WrapTextLines cuts a text into lines with the canvas's current font;
 * DrawTextLines places lines in a rectangle, handing each to DrawTextInRect, which breaks, aligns
 * and clips it. Measuring without a canvas goes through one shared screen canvas, whose font
 * WrappedTextHeight borrows and puts back. The rotated transforms change map mode, graphics mode
 * and pen width together, so each use needs ResetRotatedTransform or a ScopedRotatedTransform to
 * end it.
 */
#include "support/canvas_text.h"

#include "geometry/draw_mode.h"
#include "platform/metafile/metafile_canvas.h"

#include <QCoreApplication>
#include <QTextBoundaryFinder>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "geometry/draw_mode.h"
#include "platform/device_range.h"
#include "platform/user_messages.h"
#include "support/text_metrics.h"

namespace support {

namespace {

QString NullCanvasText()
{
    return QStringLiteral("canvas不能为空！");
}

// Uses the log because a message box must not come up from a coordinate conversion, and only once,
// so repeated conversions do not fill it.
void LogNullCanvas()
{
    static bool reported = false;
    if (!reported) {
        reported = true;
        qWarning().noquote() << NullCanvasText() << "(a pixel conversion got no canvas; result -1)";
    }
}

// GDI rounds when it maps points between logical and device space.
int RoundToInt(double v)
{
    return platform::RoundToDevice(v);
}

// Offsets of the code points of the text, plus its length at the end. A
// lone surrogate counts as a code point of its own.
std::vector<qsizetype> CodePointBounds(const QString& text)
{
    // A letter followed by a surrogate pair gives 0, 1, 3: code point k covers bounds[k] up to
    // bounds[k + 1], so cuts made at these offsets keep pairs whole.
    std::vector<qsizetype> bounds;
    bounds.reserve(std::size_t(text.size()) + 1);
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n;) {
        bounds.push_back(i);
        i += (text.at(i).isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) ? 2 : 1;
    }
    bounds.push_back(n);
    return bounds;
}

std::unique_ptr<platform::ImageCanvas>& SharedScreenCanvas()
{
    static std::unique_ptr<platform::ImageCanvas> canvas;
    return canvas;
}

// Fonts must go before the application does.
void FreeSharedScreenCanvas()
{
    SharedScreenCanvas().reset();
}

QString WithoutTrailingSpaces(const QString& s)
{
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1) == QLatin1Char(' '))
        --end;
    return s.left(end);
}

// Paragraphs at CR LF, CR or LF; a final break starts no empty line.
QStringList Paragraphs(const QString& text)
{
    QStringList out;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        out.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n || out.isEmpty())
        out.append(text.mid(start));
    return out;
}

// Greedy fill at the line-break opportunities of the text (spaces, and
// between CJK characters); a piece wider than the width keeps its own row.
void BreakAtWords(platform::Canvas& canvas, const QString& paragraph, int width, QStringList& rows)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, paragraph);
    QString line;
    qsizetype start = 0;
    qsizetype pos;
    while ((pos = finder.toNextBoundary()) != -1) {
        if (pos <= start)
            continue;
        const QString piece = paragraph.mid(start, pos - start);
        start = pos;
        QString candidate = line + piece;
        // Trailing spaces do not count towards the width, so a space at the edge does not push its
        // word to the next row. The first piece of a row is taken unmeasured, which lets an
        // overlong piece stand alone.
        if (line.isEmpty() || MeasureTextExtent(canvas, WithoutTrailingSpaces(candidate)).width() <= width) {
            line = std::move(candidate);
        } else {
            rows.append(WithoutTrailingSpaces(line));
            line = piece;
        }
    }
    if (start < paragraph.size())
        line += paragraph.mid(start);
    // An empty paragraph gets here without a piece and adds an empty row, which keeps the height
    // of a blank line.
    rows.append(WithoutTrailingSpaces(line));
}

}  // namespace

// --- Millimetres and pixels ----------------------------------------------------

double MmToCanvasPixels(const platform::Canvas* canvas, double mm)
{
    if (!canvas) {
        LogNullCanvas();
        return -1.0;
    }
    return MmToCanvasPixelsNoCheck(*canvas, mm);
}

double CanvasPixelsToMm(const platform::Canvas* canvas, double px)
{
    if (!canvas) {
        LogNullCanvas();
        return -1.0;
    }
    return px / canvas->LogPixelsX() * kMmPerInch;
}

double MmToCanvasPixelsNoCheck(const platform::Canvas& canvas, double mm)
{
    return mm * canvas.LogPixelsX() / kMmPerInch;
}

bool RequireCanvas(const platform::Canvas* canvas)
{
    if (canvas)
        return true;
    platform::ShowPlainMessage(NullCanvasText());
    return false;
}

double MmToScreenPixels(double mm)
{
    return mm / kMmPerInch * kScreenPixelsPerInch;
}

double ScreenPixelsToMm(double px)
{
    return px / kScreenPixelsPerInch * kMmPerInch;
}

QPointF PrinterPixelsToMm(const platform::Canvas& printer, double x, double y)
{
    const platform::DeviceCaps caps = printer.Caps();
    // On a 600 by 1200 dpi printer, 600 pixels are one inch across but half an inch down, hence
    // one divisor per axis.
    return QPointF(x / caps.logPixelsX * kMmPerInch, y / caps.logPixelsY * kMmPerInch);
}

QPointF MmToPrinterPixels(const platform::Canvas& printer, double x, double y)
{
    const platform::DeviceCaps caps = printer.Caps();
    return QPointF(x / kMmPerInch * caps.logPixelsX, y / kMmPerInch * caps.logPixelsY);
}

// --- Canvases and fonts ------------------------------------------------------------

std::unique_ptr<platform::Canvas> CreateScreenCanvas()
{
    return std::make_unique<platform::ImageCanvas>(1, 1, platform::kWhite, kScreenPixelsPerInch);
}

// Created on first use and then shared, so a caller that changes its font must put the old one
// back. The post routine frees it when the application is destroyed; a call after that would build
// and register a new one.
platform::Canvas& ScreenMeasuringCanvas()
{
    std::unique_ptr<platform::ImageCanvas>& canvas = SharedScreenCanvas();
    if (!canvas) {
        canvas = std::make_unique<platform::ImageCanvas>(1, 1, platform::kWhite, kScreenPixelsPerInch);
        qAddPostRoutine(FreeSharedScreenCanvas);
    }
    return *canvas;
}

std::unique_ptr<platform::MetafileCanvas> CreateMetafileCanvas(double width, double height, bool enhanced)
{
    (void)enhanced;
    return std::make_unique<platform::MetafileCanvas>(TruncateToDevice(width), TruncateToDevice(height));
}

platform::Font CreateRotatedFont(const platform::Font& font, double height, double escapement)
{
    platform::Font rotated = font;
    rotated.height = TruncateToDevice(height);
    rotated.escapement = TruncateToDevice(escapement);
    rotated.orientation = 0;
    rotated.width = 0;
    return rotated;
}

platform::Font CreateRotatedFont(const platform::FontValue& font, double height, double escapement)
{
    return CreateRotatedFont(font.ToCanvasFont(), height, escapement);
}

double MeasureTextHeight(const QString& text, const platform::Font& font)
{
    return MeasureTextExtent(ScreenMeasuringCanvas(), font, text).height();
}

double MeasureTextHeight(const QString& text, const platform::FontValue& font)
{
    return MeasureTextHeight(text, font.ToCanvasFont());
}

// --- Wrapping ------------------------------------------------------------------------

int WrapTextLines(platform::Canvas* canvas, const QString& text, double width, int mode, QStringList& lines)
{
    // The negated test refuses a NaN width too. This return comes before the clear, so lines keeps
    // its old content.
    if (!canvas || !(width > 0))
        return 0;
    lines.clear();
    const QSize whole = MeasureTextExtent(*canvas, text);
    const int h = whole.height();
    if (whole.width() <= width) {
        lines.append(text);
        return h;
    }

    const std::vector<qsizetype> bounds = CodePointBounds(text);
    const qsizetype n = qsizetype(bounds.size()) - 1;
    auto slice = [&](qsizetype from, qsizetype to) { return text.mid(bounds[from], bounds[to] - bounds[from]); };

    // Mode 1 cuts runs of equal length in code points, not in width. Text 250 wide with a limit of
    // 100 gives 3 runs, and 10 code points then split into 4, 4 and 2.
    if (mode == 1) {
        // More runs than code points would only add empty runs.
        const double runs = std::ceil(whole.width() / width);
        const qsizetype count = runs >= double(n) ? n : std::max<qsizetype>(1, qsizetype(runs));
        const qsizetype per = n / count + (n % count ? 1 : 0);
        // Rounding per up can use up the text early: 5 code points in 4 runs give per 2, runs
        // start at 0, 2 and 4, and the fourth would start past the end.
        for (qsizetype k = 0; k < count && k * per < n; ++k)
            lines.append(slice(k * per, std::min(n, (k + 1) * per)));
    } else {
        QString line;
        for (qsizetype i = 0; i < n; ++i) {
            const QString next = slice(i, i + 1);
            QString candidate = line + next;
            // Breaks between code points, without regard to words. The test is strict, unlike the
            // one for the whole text: with characters 10 wide and a limit of 100, eleven of them
            // split into 9 and 2, while ten fit on one line.
            if (MeasureTextExtent(*canvas, candidate).width() < width) {
                line = std::move(candidate);
            } else {
                if (!line.isEmpty())
                    lines.append(line);
                // Taken without measuring, so a code point wider than the limit gets a line of its
                // own.
                line = next;
            }
        }
        if (!line.isEmpty())
            lines.append(line);
    }
    return int(lines.size()) * h;
}

double WrappedTextHeight(const QString& text, double widthMm, const platform::Font& font, int mode,
                         QStringList& lines)
{
    platform::Canvas& screen = ScreenMeasuringCanvas();
    // The canvas is shared, so its font is put back after the wrap. A width of zero or less gives
    // height 0 and leaves lines as it was.
    const platform::Font saved = screen.GetFont();
    screen.SetFont(font);
    const int h = WrapTextLines(&screen, text, MmToScreenPixels(widthMm), mode, lines);
    screen.SetFont(saved);
    return ScreenPixelsToMm(h);
}

double WrappedTextHeight(const QString& text, double widthMm, const platform::FontValue& font, int mode,
                         QStringList& lines)
{
    return WrappedTextHeight(text, widthMm, font.ToCanvasFont(), mode, lines);
}

// --- Drawing text into a rectangle ------------------------------------------------------

int DrawTextInRect(platform::Canvas& canvas, const QString& text, QRect& rect, unsigned flags)
{
    const int left = rect.left();
    const int top = rect.top();
    // QRect::right() is left plus width minus 1, so the edges are computed here as exclusive ones:
    // left 10 and width 50 give 60, not 59.
    const int right = left + rect.width();
    const int bottom = top + rect.height();
    const bool single = flags & DT_SINGLELINE;

    QStringList rows;
    if (single) {
        rows.append(text);
    } else {
        for (const QString& paragraph : Paragraphs(text)) {
            if (flags & DT_WORDBREAK)
                BreakAtWords(canvas, paragraph, right - left, rows);
            else
                rows.append(paragraph);
        }
    }

    const int lineHeight = MeasureFontHeight(canvas);
    const int total = int(rows.size()) * lineHeight;
    const bool placeRows = flags & (DT_CENTER | DT_RIGHT | DT_CALCRECT);
    std::vector<int> widths(std::size_t(rows.size()), 0);
    if (placeRows)
        for (qsizetype i = 0; i < rows.size(); ++i)
            widths[std::size_t(i)] = MeasureTextExtent(canvas, rows[i]).width();

    // Sizes rect around the rows, keeping its top left corner, and returns before anything is
    // drawn. Word breaks have already used the width that came in.
    if (flags & DT_CALCRECT) {
        const int widest = widths.empty() ? 0 : *std::max_element(widths.begin(), widths.end());
        rect.setWidth(widest);
        rect.setHeight(total);
        return total;
    }

    int y = top;
    if (flags & DT_VCENTER)
        y = top + (bottom - top - total) / 2;
    else if (flags & DT_BOTTOM)
        y = bottom - total;
    // With vertical placement the result reaches from the top of rect to the bottom of the text:
    // in a rect 100 high, 40 of centred text starts at 30 and gives 70. Otherwise it is the text
    // height alone.
    const int result = (flags & (DT_VCENTER | DT_BOTTOM)) ? y + total - top : total;

    const std::optional<QRegion> savedClip = canvas.ClipRegion();
    if (!(flags & DT_NOCLIP)) {
        // Nothing could show through an empty clip, and leaving before clip and alignment are
        // touched means there is nothing to restore.
        if (right <= left || bottom <= top)
            return result;
        // Clip regions are in device pixels. Under a rotation mapRect yields the upright box
        // around the turned rectangle, and toAlignedRect rounds outwards so that partly covered
        // edge pixels stay inside.
        const QRect device =
            canvas.LogicalToDevice().mapRect(QRectF(left, top, right - left, bottom - top)).toAlignedRect();
        canvas.SetClipRegion(savedClip ? *savedClip & QRegion(device) : QRegion(device));
    }
    const int savedAlign = canvas.TextAlignment();
    canvas.SetTextAlign(platform::TextAlign::Left | platform::TextAlign::Top);

    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (rows[i].isEmpty())
            continue;
        int x = left;
        if (flags & DT_CENTER)
            x = left + (right - left - widths[std::size_t(i)]) / 2;
        else if (flags & DT_RIGHT)
            x = right - widths[std::size_t(i)];
        canvas.TextOut(x, y + int(i) * lineHeight, rows[i]);
    }

    canvas.SetTextAlign(savedAlign);
    if (!(flags & DT_NOCLIP)) {
        if (savedClip)
            canvas.SetClipRegion(*savedClip);
        else
            canvas.ClearClip();
    }
    return result;
}

void DrawTextLines(platform::Canvas* canvas, const QStringList& lines, const QRect& rect, double gap, int hAlign,
                   int vAlign, bool singleLine, bool clip)
{
    if (!canvas || lines.isEmpty())
        return;
    canvas->SetBrushStyle(platform::BrushStyle::Clear);
    canvas->SetBkMode(platform::BackgroundMode::Transparent);

    unsigned flags = DT_WORDBREAK;
    if (hAlign == 1)
        flags |= DT_CENTER;
    else if (hAlign == 2)
        flags |= DT_RIGHT;
    if (singleLine)
        flags |= DT_SINGLELINE;
    if (!clip)
        flags |= DT_NOCLIP;

    const int left = rect.left();
    const int right = left + rect.width();
    int top = rect.top();
    int bottom = top + rect.height();
    auto current = [&] { return QRect(left, top, right - left, bottom - top); };

    if (vAlign == 2) {
        flags |= DT_BOTTOM;
        for (qsizetype i = lines.size() - 1; i >= 0; --i) {
            QRect r = current();
            DrawTextInRect(*canvas, lines[i], r, flags);
            bottom = TruncateToDevice(bottom - MeasureTextExtent(*canvas, lines[i]).height() - gap);
        }
        return;
    }

    if (vAlign == 1) {
        const double first = MeasureTextExtent(*canvas, lines.front()).height();
        top = TruncateToDevice((double(top) + bottom - double(lines.size()) * first) * 0.5);
    }
    int advance = 0;
    for (const QString& line : lines) {
        top = TruncateToDevice(double(top) + advance);
        QRect r = current();
        // No vertical flag is set on this path, so the result is the height of the line's rows:
        // one that wraps into two rows of 20 moves the next line down by 40, plus the gap.
        advance = DrawTextInRect(*canvas, line, r, flags);
        top = TruncateToDevice(top + gap);
    }
}

void DrawSelectionFrame(platform::Canvas* canvas, double x1, double y1, double x2, double y2)
{
    if (!canvas)
        return;
    canvas->SetBrushColor(platform::kWhite);
    canvas->SetFontColor(platform::kBlack);
    const int l = TruncateToDevice(std::min(x1, x2));
    const int t = TruncateToDevice(std::min(y1, y2));
    const int r = TruncateToDevice(std::max(x1, x2));
    const int b = TruncateToDevice(std::max(y1, y2));
    canvas->DrawFocusRect(QRect(l, t, r - l, b - t));
}

// --- Rotated transforms --------------------------------------------------------------

int PenWidthToLowMetric(int widthPixels, int dpi)
{
    if (dpi <= 0)
        return widthPixels;
    // Low metric units are 0.1 mm, 254 to the inch. The 64-bit product cannot overflow, and the
    // fraction is dropped: 3 pixels at 96 dpi give 762 / 96 = 7.
    return int(std::int64_t(widthPixels) * 254 / dpi);
}

bool SetRotatedTransform(platform::Canvas* canvas, double angle)
{
    if (!canvas)
        return false;
    // GDI takes a world transform in advanced mode only, so the mode has to be set before it.
    canvas->SetGraphicsMode(platform::GraphicsMode::Advanced);
    canvas->SetMapMode(platform::MapMode::LoMetric);
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    // The angle is in radians. The matrix sends (1, 0) to (cos, sin), and as y points up in low
    // metric mode, a positive angle turns anticlockwise.
    const bool accepted = canvas->SetWorldTransform(QTransform(c, s, -s, c, 0, 0));
    // The pen width must still be in pixels here. A second call without a reset converts it again:
    // at 96 dpi 3 becomes 7, then 18.
    canvas->SetPenWidth(PenWidthToLowMetric(canvas->GetPen().width, canvas->LogPixelsY()));
    return accepted;
}

bool SetRotatedScaledTransform(const TDrawMode& mode, double angle, double factor)
{
    platform::Canvas* canvas = mode.canvas;
    if (!canvas)
        return false;
    canvas->SetMapMode(platform::MapMode::LoMetric);
    canvas->SetGraphicsMode(platform::GraphicsMode::Advanced);
    const double c = std::cos(angle) * factor;
    const double s = std::sin(angle) * factor;
    const bool accepted = canvas->SetWorldTransform(QTransform(c, s, -s, c, 0, 0));
    canvas->SetPenWidth(PenWidthToLowMetric(canvas->GetPen().width, canvas->LogPixelsY()));
    return accepted;
}

bool SetRotatedTransformKeepPoints(const TDrawMode& mode, double angle, double factor, QPoint& a, QPoint& b)
{
    platform::Canvas* canvas = mode.canvas;
    if (!canvas)
        return false;
    // Taken before the transform changes: the points are fixed as device pixels first, then
    // expressed in the new logical units, so they stay at the same place on the device.
    const QTransform before = canvas->LogicalToDevice();
    const QPointF da = before.map(QPointF(a));
    const QPointF db = before.map(QPointF(b));
    const QPoint deviceA(RoundToInt(da.x()), RoundToInt(da.y()));
    const QPoint deviceB(RoundToInt(db.x()), RoundToInt(db.y()));
    const bool accepted = SetRotatedScaledTransform(mode, angle, factor);
    bool invertible = false;
    const QTransform back = canvas->LogicalToDevice().inverted(&invertible);
    // A factor of 0 leaves no inverse; a and b then keep their old logical values.
    if (invertible) {
        const QPointF la = back.map(QPointF(deviceA));
        const QPointF lb = back.map(QPointF(deviceB));
        a = QPoint(RoundToInt(la.x()), RoundToInt(la.y()));
        b = QPoint(RoundToInt(lb.x()), RoundToInt(lb.y()));
    }
    return accepted;
}

void ResetRotatedTransform(platform::Canvas* canvas, int penWidth)
{
    if (!canvas)
        return;
    // Leaving the advanced mode drops the world transform.
    canvas->SetGraphicsMode(platform::GraphicsMode::Compatible);
    canvas->SetMapMode(platform::MapMode::Text);
    // The caller passes the width in pixels, because the truncated conversion cannot be undone: 7
    // units at 96 dpi would come back as 2.
    canvas->SetPenWidth(penWidth);
}

ScopedRotatedTransform::ScopedRotatedTransform(platform::Canvas& canvas, double angle) : canvas_(&canvas)
{
    // Saved first, so the destructor brings back the state from before the rotation.
    level_ = canvas.SaveDC();
    accepted_ = SetRotatedTransform(&canvas, angle);
}

ScopedRotatedTransform::ScopedRotatedTransform(const TDrawMode& mode, double angle, double factor)
    : canvas_(mode.canvas)
{
    if (!canvas_)
        return;
    level_ = canvas_->SaveDC();
    accepted_ = SetRotatedScaledTransform(mode, angle, factor);
}

ScopedRotatedTransform::~ScopedRotatedTransform()
{
    if (canvas_)
        canvas_->RestoreDC(level_);
}

}  // namespace support
