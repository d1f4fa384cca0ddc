// Free helpers every drawing part uses on a canvas: millimetres and device
// pixels, the screen measuring canvas, rotated fonts, wrapping and drawing
// of text lines, the selection frame and the rotated low-metric transforms.
//
// Text measurement goes through the shared text-metrics cache
// (support/text_metrics.h).
#pragma once

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>

#include <memory>

#include "platform/canvas.h"
#include "platform/font_value.h"

class TDrawMode;

namespace platform {
class MetafileCanvas;
}

namespace support {

inline constexpr double kMmPerInch = 25.4;
// The screen is taken at the resolution font sizes assume, not at the
// monitor's own, so layouts measured "on the screen" are the same on every
// machine and under the offscreen platform.
inline constexpr int kScreenPixelsPerInch = platform::FontValue::kPixelsPerInch;

// --- Millimetres and pixels ------------------------------------------------

// mm x LOGPIXELSX / 25.4 and back. A null canvas gives -1. These run inside
// paints, where no message box may open: a null canvas is only written to
// the log (once). Code outside a paint that must tell the user checks the
// canvas first with RequireCanvas.
double MmToCanvasPixels(const platform::Canvas* canvas, double mm);
double CanvasPixelsToMm(const platform::Canvas* canvas, double px);
double MmToCanvasPixelsNoCheck(const platform::Canvas& canvas, double mm);
// Outside paints only: a null canvas shows the plain message
// "canvas不能为空！" and gives false.
bool RequireCanvas(const platform::Canvas* canvas);

double MmToScreenPixels(double mm);
double ScreenPixelsToMm(double px);
// A printer is a canvas whose IsPrinter() is true; x with LOGPIXELSX, y
// with LOGPIXELSY.
QPointF PrinterPixelsToMm(const platform::Canvas& printer, double x, double y);
QPointF MmToPrinterPixels(const platform::Canvas& printer, double x, double y);

// --- Canvases and fonts ----------------------------------------------------

// A new canvas for measuring only: a 1 x 1 image at the screen resolution.
std::unique_ptr<platform::Canvas> CreateScreenCanvas();
// One shared measuring canvas, made on first use and freed with the
// application. Whoever changes its font or mapping puts them back.
platform::Canvas& ScreenMeasuringCanvas();
// A recording canvas of truncate(width) x truncate(height) pixels. The
// caller takes the metafile from it with WriteEnhancedMetafile or
// WritePlaceableMetafile (platform/metafile_writers.h) when the drawing is
// done; `enhanced` only says which of the two the caller means to write.
std::unique_ptr<platform::MetafileCanvas> CreateMetafileCanvas(double width, double height, bool enhanced);

// A copy of the font with height = truncate(height), escapement =
// truncate(escapement) (tenths of a degree), orientation 0 and width 0.
platform::Font CreateRotatedFont(const platform::Font& font, double height, double escapement);
platform::Font CreateRotatedFont(const platform::FontValue& font, double height, double escapement);

// Height in pixels of the text's extent in the font on the screen.
double MeasureTextHeight(const QString& text, const platform::Font& font);
double MeasureTextHeight(const QString& text, const platform::FontValue& font);

// --- Wrapping ----------------------------------------------------------------

// Splits the text into lines no wider than width pixels in the canvas's
// current font and returns (number of lines) x (height of the whole text).
// A null canvas or a width not above 0 returns 0 and leaves the list alone.
// A text that fits is one line. Otherwise the text is cut between code
// points, never between the halves of a surrogate pair, with no regard to
// words or line breaks:
//   mode 1: into k = ceil(text width / width) runs of ceil(n / k) code
//           points each, empty runs dropped;
//   other:  a line takes code points while it stays strictly narrower than
//           width; a code point wider than width stands alone.
int WrapTextLines(platform::Canvas* canvas, const QString& text, double width, int mode, QStringList& lines);
// WrapTextLines on the screen in the font, width and result in millimetres.
double WrappedTextHeight(const QString& text, double widthMm, const platform::Font& font, int mode,
                         QStringList& lines);
double WrappedTextHeight(const QString& text, double widthMm, const platform::FontValue& font, int mode,
                         QStringList& lines);

// --- Drawing text into a rectangle ---------------------------------------------

// Flags of DrawTextInRect, with the platform's names and values.
inline constexpr unsigned DT_TOP = 0x000;
inline constexpr unsigned DT_LEFT = 0x000;
inline constexpr unsigned DT_CENTER = 0x001;
inline constexpr unsigned DT_RIGHT = 0x002;
inline constexpr unsigned DT_VCENTER = 0x004;
inline constexpr unsigned DT_BOTTOM = 0x008;
inline constexpr unsigned DT_WORDBREAK = 0x010;
inline constexpr unsigned DT_SINGLELINE = 0x020;
inline constexpr unsigned DT_NOCLIP = 0x100;
inline constexpr unsigned DT_CALCRECT = 0x400;
inline constexpr unsigned DT_NOPREFIX = 0x800;

// Multi-line text in a logical rectangle (y down), in the canvas's font,
// text colour and background mode:
// - lines break at CR, LF and CR LF unless DT_SINGLELINE;
// - DT_WORDBREAK also breaks where a word would pass the right edge (at
//   spaces, and between CJK characters); a word wider than the rectangle
//   keeps a line of its own and is not cut; spaces at a break are dropped;
// - DT_CENTER / DT_RIGHT place each line; DT_VCENTER / DT_BOTTOM place the
//   block of lines (with or without DT_SINGLELINE);
// - the drawing is clipped to the rectangle unless DT_NOCLIP;
// - DT_CALCRECT draws nothing and sets the rectangle's right edge to the
//   widest line and its bottom to the last line.
// Every text, the empty one included, has at least one line. Returns the
// height of the text, or with DT_VCENTER / DT_BOTTOM the distance from the
// rectangle's top to the bottom of the text. '&' is always drawn as it
// stands (DT_NOPREFIX is implied).
int DrawTextInRect(platform::Canvas& canvas, const QString& text, QRect& rect, unsigned flags);

// Draws the lines into a device rectangle with a clear brush and a
// transparent background, each through DrawTextInRect with word breaks.
// hAlign 1 centre, 2 right, else left. vAlign 0 (and any other value):
// top-down, each line below the previous one by its drawn height plus gap;
// 1: the same from a top that centres n first-line heights; 2: bottom-up
// from the last line, each raising the bottom by its text height plus gap.
// Each new edge is truncated to whole pixels. singleLine keeps each line on
// one line; clip limits the drawing to the rectangle.
void DrawTextLines(platform::Canvas* canvas, const QStringList& lines, const QRect& rect, double gap, int hAlign,
                   int vAlign, bool singleLine, bool clip);

// The dotted XOR focus frame between two device points (truncated, either
// order); drawing it again removes it. Sets the brush white and the text
// colour black.
void DrawSelectionFrame(platform::Canvas* canvas, double x1, double y1, double x2, double y2);

// --- Rotated transforms ----------------------------------------------------------

// Advanced graphics mode, low-metric mapping (0.1 mm per unit, y up) and a
// world transform rotating by angle radians counter-clockwise, no
// translation. The pen's pixel width becomes 0.1 mm units:
// width x 254 div LOGPIXELSY. Returns whether the transform was accepted.
// Undo with ResetRotatedTransform or, better, SaveDC / RestoreDC around it
// (ScopedRotatedTransform).
bool SetRotatedTransform(platform::Canvas* canvas, double angle);
// The same on the draw context's canvas with the matrix scaled by factor.
bool SetRotatedScaledTransform(const TDrawMode& mode, double angle, double factor);
// SetRotatedScaledTransform, re-expressing two logical points so that they
// name the same device pixels under the new mapping.
bool SetRotatedTransformKeepPoints(const TDrawMode& mode, double angle, double factor, QPoint& a, QPoint& b);
// Back to the compatible graphics mode, the identity world transform and
// the pixel mapping, with the pen width the caller had before (the
// conversion to 0.1 mm truncates, so it cannot be undone from the units).
void ResetRotatedTransform(platform::Canvas* canvas, int penWidth);
// The pen width in 0.1 mm units of a pen width in pixels.
int PenWidthToLowMetric(int widthPixels, int dpi);

// Saves the canvas state, sets the rotated transform and restores the whole
// state (pen width included) when it goes.
class ScopedRotatedTransform {
public:
    ScopedRotatedTransform(platform::Canvas& canvas, double angle);
    ScopedRotatedTransform(const TDrawMode& mode, double angle, double factor);
    ~ScopedRotatedTransform();
    ScopedRotatedTransform(const ScopedRotatedTransform&) = delete;
    ScopedRotatedTransform& operator=(const ScopedRotatedTransform&) = delete;

    bool Accepted() const { return accepted_; }

private:
    platform::Canvas* canvas_;
    int level_ = 0;
    bool accepted_ = false;
};

}  // namespace support
