/*
 * Lays out a category's blocks in cells and draws, names, frames and hit-tests them. Cell
 * positions come from TShowplace in pixels, so the functions agree only when given the same width.
 * Pictures are converted to document coordinates and drawn through the mode, while names and the
 * frame go to the canvas in pixels. SelectAt stores the index that DrawSelectionFrame later reads.
 */
#include "document/library_thumbnails.h"

#include <cmath>
#include <exception>

#include "document/symbol_library.h"
#include "entity/group.h"
#include "platform/canvas.h"
#include "support/canvas_text.h"

namespace {

platform::Font ThumbnailFont(const platform::Canvas& canvas)
{
    platform::Font font;
    // At 96 pixels per inch this is 9 * 96 / 72 = 12, stored as -12.
    font.faceName = QStringLiteral("宋体");
    // 9 points at the canvas resolution.
    font.height = -static_cast<int>(std::lround(9.0 * canvas.LogPixelsY() / 72.0));
    font.color = platform::kBlack;
    return font;
}

}  // namespace

bool ThumbnailCell(int width, int index, double& x, double& y)
{
    return TShowplace().CellPosition(width, index, x, y);
}

void DrawThumbnails(const Ctuku& library, TDrawMode& mode, int width)
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    const TShowplace layout;
    // Set before measuring, because the text height below depends on the canvas's current font.
    canvas->SetFont(ThumbnailFont(*canvas));
    const double textHeight = canvas->TextHeight(QStringLiteral("图库名称"));
    for (int i = 0; i < library.Count(); ++i) {
        const CZuhe* block = library.GetSymbol(i);
        double x = 0, y = 0;
        if (!block || !layout.CellPosition(width, i, x, y))
            continue;
        // The two corners leave the inset at the left and right and two text lines at the bottom,
        // where the name goes.
        const TPosition2D a = mode.DeviceToDoc(TPosition2D(x + kThumbnailInset, y));
        const TPosition2D b = mode.DeviceToDoc(
            TPosition2D(x + layout.cellWidth - kThumbnailInset, y + layout.cellHeight - 2 * textHeight));
        // One bad block loses only its own picture.
        try {
            const CZuhe fitted(mode, a, b, *block);
            fitted.Draw(mode);
        } catch (const std::exception&) {
        }
        // Outside the try, so a block whose picture failed still gets its name.
        DrawSymbolName(mode, *block, x, y + layout.cellHeight - 2 * textHeight);
    }
}

void DrawSymbolName(TDrawMode& mode, const CZuhe& block, double x, double y)
{
    platform::Canvas* canvas = mode.GetCanvas();
    if (!canvas)
        return;
    const TShowplace layout;
    canvas->SetBrushStyle(platform::BrushStyle::Clear);
    canvas->SetBkMode(platform::BackgroundMode::Transparent);
    canvas->SetFont(ThumbnailFont(*canvas));
    canvas->SetFontColor(platform::kBlack);
    const int left = int(std::trunc(x));
    const int top = int(std::trunc(y));
    // Both edges are truncated and then subtracted, rather than truncating the width: x = 10.6
    // with a cell 100.7 wide gives 10 to 111, a width of 101.
    QRect rect(left, top, int(std::trunc(x + layout.cellWidth)) - left, int(std::trunc(y + layout.cellHeight)) - top);
    support::DrawTextInRect(*canvas, block.name, rect, support::DT_CENTER | support::DT_WORDBREAK | support::DT_NOCLIP);
}

void DrawSelectionFrame(const Ctuku& library, platform::Canvas& canvas, int width)
{
    double x = 0, y = 0;
    if (library.GetSelectedIndex() < 0 || !ThumbnailCell(width, library.GetSelectedIndex(), x, y))
        return;
    const TShowplace layout;
    platform::Pen pen;
    pen.color = 0xFF0000;
    pen.style = platform::PenStyle::Solid;
    pen.width = 1;
    canvas.SetPen(pen);
    platform::Brush brush;
    brush.color = 0xFF0000;
    brush.style = platform::BrushStyle::FDiagonal;
    canvas.SetBrush(brush);
    canvas.SetBkMode(platform::BackgroundMode::Transparent);
    canvas.Rectangle(int(std::trunc(x)), int(std::trunc(y)), int(std::trunc(x + layout.cellWidth)),
                     int(std::trunc(y + layout.cellHeight)));
}

int SelectAt(Ctuku& library, int width, double x, double y)
{
    const int hit = TShowplace().HitTest(width, library.Count(), x, y);
    // A miss stores -1, which DrawSelectionFrame takes as no selection.
    library.SetSelectedIndex(hit);
    return hit;
}
