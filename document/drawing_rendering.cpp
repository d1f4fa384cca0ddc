// The drawing turned into pixels: the view, the output for print and
// export, the preview's page image, and the legend's item list.

#include <algorithm>
#include <cmath>
#include <exception>
#include <numbers>
#include <unordered_map>

#include "document/drawing.h"
#include "document/rendering_support.h"
#include "document/spatial_index.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/graphic_block.h"
#include "entity/group.h"
#include "platform/canvas.h"
#include "platform/user_messages.h"
#include "support/canvas_text.h"
#include "symbols/entities/legend.h"

namespace {

constexpr int kLegendTypeId = 19;
constexpr int kGroupTypeId = 21;
constexpr int kLibraryBlockTypeId = 18;

const QString kBitmapSizeMessage = QStringLiteral("请检查场地、纸张大小及比例尺设置!");

// First record per layer number; numbers without a record are editable.
class TLayerStates {
public:
    explicit TLayerStates(const std::vector<Tgralayer>& layers)
    {
        states_.reserve(layers.size());
        for (const Tgralayer& layer : layers)
            states_.try_emplace(layer.number, layer.GetStateCode());
    }
    int StateOf(const CEntity& entity) const
    {
        const auto it = states_.find(entity.layer);
        return it == states_.end() ? LayerEditable : it->second;
    }
    bool Visible(const CEntity& entity) const { return StateOf(entity) != LayerHidden; }

private:
    std::unordered_map<std::int32_t, int> states_;
};

// Whether the device box of an extent ((min x, max y) to the top-left
// corner, (max x, min y) to the bottom-right, fractions dropped) meets the
// clip box, edges included. The box is widened by the pen so that culling
// never changes a pixel of a wide outline.
bool BoxMeetsClip(const TDeviceMapping& map, const TBox2D& box, double penWidth, const QRect& clip)
{
    const QPoint topLeft = map(TPosition2D(box.minX, box.maxY));
    const QPoint bottomRight = map(TPosition2D(box.maxX, box.minY));
    const qint64 margin = 2 + qint64(TruncateToDevice(std::abs(penWidth)));
    const qint64 left = std::min(topLeft.x(), bottomRight.x()) - margin;
    const qint64 right = std::max(topLeft.x(), bottomRight.x()) + margin;
    const qint64 top = std::min(topLeft.y(), bottomRight.y()) - margin;
    const qint64 bottom = std::max(topLeft.y(), bottomRight.y()) + margin;
    const qint64 clipRight = qint64(clip.left()) + clip.width();
    const qint64 clipBottom = qint64(clip.top()) + clip.height();
    return left <= clipRight && right >= clip.left() && top <= clipBottom && bottom >= clip.top();
}

QPoint DeviceCorner(const TDrawMode& mode, double x, double y)
{
    mode.DocToDevice(x, y);
    return QPoint(TruncateToDevice(x), TruncateToDevice(y));
}

platform::PenStyle GridPenStyle(std::int32_t style)
{
    const int low = style & 0xFF;
    return low <= int(platform::PenStyle::InsideFrame) ? static_cast<platform::PenStyle>(low)
                                                       : platform::PenStyle::Solid;
}

void Line(platform::Canvas& canvas, int x1, int y1, int x2, int y2)
{
    canvas.MoveTo(x1, y1);
    canvas.LineTo(x2, y2);
}

// Ascending by the key, equal keys keeping their order.
template <class Key>
void SortByKeyStable(std::vector<CEntity*>& list, Key&& key)
{
    std::stable_sort(list.begin(), list.end(), [&](const CEntity* a, const CEntity* b) { return key(a) < key(b); });
}

int LegendKey(const CEntity* entity)
{
    if (entity->typeId == kGroupTypeId)
        if (const auto* group = dynamic_cast<const CZuhe*>(entity))
            return group->groupId;
    if (entity->typeId == kLibraryBlockTypeId)
        if (const auto* block = dynamic_cast<const CGraphic*>(entity))
            return block->blockId;
    return -1;
}

// Entities of exactly the type code, in list order, one per name, then
// ascending by legend key.
template <class T>
std::vector<CEntity*> CollectNamedOfType(const TOwnedEntityList& entities, int typeId)
{
    std::vector<CEntity*> found;
    for (const auto& e : entities) {
        if (e->typeId != typeId || !dynamic_cast<const T*>(e.get()))
            continue;
        const bool named = std::any_of(found.begin(), found.end(),
                                       [&](const CEntity* taken) { return taken->name == e->name; });
        if (!named)
            found.push_back(e.get());
    }
    SortByKeyStable(found, LegendKey);
    return found;
}

// Grid lines k = 0, 1, ... while k * step < extent, visited only where they
// can ink the device pixels lo..hi across their direction: `at(k)` is line
// k's device coordinate before truncation, `draw(k)` draws it. Lines closer
// than half a pixel ink every pixel between the first and the last line, so
// there `drawAt(c)` draws each such pixel line once instead. The work
// follows the clip box, never the page or the step.
template <typename At, typename Draw, typename DrawAt>
void VisitGridLines(double step, double extent, int lo, int hi, At at, Draw draw, DrawAt drawAt)
{
    if (!(step > 0) || !(extent > 0) || lo > hi)
        return;
    // The number of lines n: the least k with k * step >= extent.
    double n = std::ceil(extent / step);
    for (int i = 0; i < 4 && n > 0 && (n - 1) * step >= extent; ++i)
        n -= 1;
    for (int i = 0; i < 4 && n * step < extent; ++i)
        n += 1;
    if (!(n >= 1))
        return;
    const double first = at(0.0);
    const double delta = n > 1 ? at(1.0) - first : 0.0;
    if (!std::isfinite(first))
        return;
    if (!(std::fabs(delta) >= 0.5)) {
        // Dense (or a single line): one line per covered pixel. Truncation
        // is monotone and steps by at most one here (half a pixel leaves
        // room for rounding), so the covered pixels are all of those
        // between the two ends.
        const int a = TruncateToDevice(first);
        const int b = TruncateToDevice(at(n - 1));
        const int from = std::max(std::min(a, b), lo), to = std::min(std::max(a, b), hi);
        for (int c = from; c <= to; ++c)
            drawAt(c);
        return;
    }
    if (!std::isfinite(delta))
        return;
    // A pixel c is inked by values in (c - 1, c + 1) (toward zero); two
    // steps of slack on either side cover rounding in the estimate.
    const double ka = (double(lo) - 1 - first) / delta;
    const double kb = (double(hi) + 1 - first) / delta;
    const double from = std::max(0.0, std::floor(std::min(ka, kb)) - 2);
    const double to = std::min(n - 1, std::ceil(std::max(ka, kb)) + 2);
    if (!(from <= to))
        return;
    const std::int64_t count = std::int64_t(std::min(to - from, 2 * (double(hi) - lo) + 16)) + 1;
    for (std::int64_t i = 0; i < count; ++i)
        draw(from + double(i));
}

}  // namespace

QImage NewOutputBitmap(double width, double height)
{
    constexpr double kMaxSide = 32767.0;
    constexpr double kMaxPixels = 128.0 * 1024 * 1024;
    QImage bitmap;
    if (std::isfinite(width) && std::isfinite(height) && width >= 1.0 && height >= 1.0 && width <= kMaxSide &&
        height <= kMaxSide && width * height <= kMaxPixels)
        bitmap = QImage(int(width), int(height), QImage::Format_RGB32);
    if (bitmap.isNull()) {
        WarnOutputBitmapSize();
        return {};
    }
    bitmap.fill(Qt::white);
    return bitmap;
}

void WarnOutputBitmapSize()
{
    platform::ShowWarning(kBitmapSizeMessage);
}

double WholeScreenPixels(double mm)
{
    return std::trunc(support::MmToScreenPixels(mm));
}

// ---------------------------------------------------------------------------
// Entities

void Tpmtgra::DrawEntity(CEntity* entity, TDrawMode& mode) const
{
    std::optional<std::vector<CEntity*>> legendItems;
    DrawEntity(entity, mode, legendItems);
}

void Tpmtgra::DrawEntity(CEntity* entity, TDrawMode& mode, std::optional<std::vector<CEntity*>>& legendItems) const
{
    if (!entity)
        return;
    if (entity->typeId == kLegendTypeId) {
        const auto items = [&]() -> const std::vector<CEntity*>& {
            if (!legendItems)
                legendItems = CollectLegendItems();
            return *legendItems;
        };
        if (auto* legend = dynamic_cast<CTuli*>(entity))
            legend->SetItems(items());
        else if (auto* holder = dynamic_cast<CLegendItemsHolder*>(entity))
            holder->SetLegendItems(items());
    }
    mode.SetUnitText(unitText);
    entity->Draw(mode);
}

void Tpmtgra::DrawEntities(TDrawMode& mode, bool cull, bool withBoxFrames, TViewRefresh refresh) const
{
    const TLayerStates layerStates(layers);
    TCanvasCheckpoint checkpoint(mode.canvas);
    bool logged = false;
    QRect clip;
    if (cull && mode.canvas)
        clip = mode.canvas->ClipBox();
    cull = cull && mode.canvas;
    const TDeviceMapping map(mode);
    // Wide pens ink beyond the extent; the margin keeps culling from
    // changing a single pixel.
    const double penScale = std::max(std::abs(mode.penScaleX), std::abs(mode.penScaleY));

    // Only the entities filed near the clip box are looked at. Text extents
    // depend on the drawing scale they are shown at, so the index files
    // them at the view's; the boxes it files are the ones culled by.
    std::vector<std::size_t> candidates;
    bool indexed = false;
    const double pixelSize = mode.PixelSize();
    if (cull && indexEnabled_ && !std::isnan(pixelSize)) {
        if (refresh == TViewRefresh::TakeInChanges || !index_->Built() || index_->Size() != entities_.size() ||
            !(index_->DrawingScale() == mode.drawingScale) || index_->UnitText() != unitText)
            index_->Refresh(entities_, mode.drawingScale, unitText);
        NoteView(mode);
        const TPosition2D a = mode.DeviceToDoc(TPosition2D(clip.left(), clip.top()));
        const TPosition2D b = mode.DeviceToDoc(TPosition2D(double(clip.left()) + clip.width(),
                                                           double(clip.top()) + clip.height()));
        const TBox2D box = BoxFromCorners(a, b);
        const double slack = mode.PickReach(0.0) +
                             1e-7 * (std::abs(box.minX) + std::abs(box.minY) + std::abs(box.maxX) + std::abs(box.maxY));
        // Two pixels of margin, one for the truncation of each corner, one spare.
        const double pixelScale = std::max(1.0, penScale);
        index_->QueryPositions(box, pixelSize, 4.0, pixelScale, std::isnan(slack) ? 0.0 : slack, candidates);
        indexed = true;
    }

    // Nothing is added or removed while the list is drawn.
    std::optional<std::vector<CEntity*>> legendItems;
    auto drawOne = [&](CEntity* e, const TQueryExtent* filed) {
        if (!layerStates.Visible(*e))
            return;
        DrawGuarded(e, checkpoint, logged, [&] {
            if (cull) {
                TQueryExtent reach;
                if (filed) {
                    reach = *filed;
                } else {
                    // A text not drawn since loading, or last drawn
                    // elsewhere, must not be culled by a stale extent.
                    const TExtentUnitText unit(unitText);
                    e->NoteExtentDrawingScale(mode.drawingScale);
                    reach = e->GetQueryExtent();
                }
                // No extent to go by: drawn.
                if (reach.bounded && !BoxMeetsClip(map, reach.box, reach.pixels * penScale, clip))
                    return;
            }
            DrawEntity(e, mode, legendItems);
            if (withBoxFrames)
                e->DrawBoxFrame(mode);
        });
    };
    if (indexed) {
        TQueryExtent filed;
        for (const std::size_t i : candidates) {
            index_->FiledExtent(i, filed);
            drawOne(entities_[i].get(), &filed);
        }
    } else {
        for (const auto& owned : entities_)
            drawOne(owned.get(), nullptr);
    }
}

void Tpmtgra::Draw(TDrawMode& view, bool withBoxFrames, TViewRefresh refresh) const
{
    view.SetUnitText(unitText);
    DrawEntities(view, true, withBoxFrames, refresh);
    view.drawKind = DrawOutline;
    DrawSelection(view);
}

void Tpmtgra::DrawSelection(TDrawMode mode) const
{
    const TLayerStates layerStates(layers);
    TCanvasCheckpoint checkpoint(mode.canvas);
    bool logged = false;
    for (CEntity* e : selection_) {
        if (!layerStates.Visible(*e))
            continue;
        DrawGuarded(e, checkpoint, logged, [&] {
            if (mode.drawKind != DrawNormal)
                e->DrawGrips(mode);
            else
                DrawEntity(e, mode);
        });
    }
}

void Tpmtgra::DrawForOutput(TDrawMode& mode) const
{
    mode.SetScales(mode.scale * settings.ScaleInUse(), settings.ScaleInUse());
    mode.SetUnitText(unitText);
    DrawEntities(mode, false, false);
}

void Tpmtgra::DrawVisibleEntities(TDrawMode& mode) const
{
    DrawEntities(mode, false, false);
}

// ---------------------------------------------------------------------------
// Sheet, grid, frame and tables (paper millimetres about the sheet centre)

void Tpmtgra::DrawPage(TDrawMode& mode) const
{
    TDrawMode page = mode;
    platform::Canvas* canvas = page.canvas;
    if (!canvas)
        return;
    const QPoint topLeft = DeviceCorner(page, -pageWidth / 2, pageHeight / 2);
    const QPoint bottomRight = DeviceCorner(page, pageWidth / 2, -pageHeight / 2);
    const int left = topLeft.x(), top = topLeft.y(), right = bottomRight.x(), bottom = bottomRight.y();

    TPosition2D clipTopLeft, clipBottomRight;
    page.GetClipRect(clipTopLeft, clipBottomRight);
    const int fillLeft = std::max(left, int(clipTopLeft.x));
    const int fillTop = std::max(top, int(clipTopLeft.y));
    const int fillRight = std::min(right, int(clipBottomRight.x));
    const int fillBottom = std::min(bottom, int(clipBottomRight.y));

    platform::Pen pen;
    pen.style = platform::PenStyle::Clear;
    canvas->SetPen(pen);
    platform::Brush brush;
    brush.color = pageColor;
    canvas->SetBrush(brush);
    if (fillRight > fillLeft && fillBottom > fillTop)
        canvas->FillRect(QRect(QPoint(fillLeft, fillTop), QPoint(fillRight - 1, fillBottom - 1)), brush);

    pen.style = platform::PenStyle::Solid;
    pen.color = platform::kBlack;
    pen.width = 2;
    canvas->SetPen(pen);
    if (left >= fillLeft)
        Line(*canvas, left, fillTop, left, fillBottom);
    if (top >= fillTop)
        Line(*canvas, fillLeft, top, fillRight, top);
    if (right <= fillRight)
        Line(*canvas, right, fillTop, right, fillBottom);
    if (bottom <= fillBottom)
        Line(*canvas, fillLeft, bottom, fillRight, bottom);

    DrawGrid(page);
}

void Tpmtgra::DrawGrid(TDrawMode& mode) const
{
    platform::Canvas* canvas = mode.canvas;
    if (!canvas || !settings.GridDrawn())
        return;
    platform::Pen pen;
    pen.color = platform::TColor(settings.gridColor);
    pen.style = GridPenStyle(settings.gridPenStyle);
    pen.width = 1;
    canvas->SetPen(pen);
    const double w = pageWidth, h = pageHeight;
    const QRect clip = canvas->ClipBox();
    if (clip.isEmpty())
        return;
    // Counted steps, not accumulated sums, so no line is lost to rounding.
    // A one-pixel line across the page inks only its own column (row), so
    // the lines outside the clip box are left out.
    const auto column = [&](double k) {
        double x = k * settings.gridX - w / 2, y = h / 2;
        mode.DocToDevice(x, y);
        return x;
    };
    const auto vertical = [&](int x) {
        const QPoint a = DeviceCorner(mode, -w / 2, h / 2);
        const QPoint b = DeviceCorner(mode, -w / 2, -h / 2);
        Line(*canvas, x, a.y(), x, b.y());
    };
    VisitGridLines(settings.gridX, w, clip.left(), clip.right(), column, [&](double k) {
        const double x = k * settings.gridX;
        const QPoint a = DeviceCorner(mode, x - w / 2, h / 2);
        const QPoint b = DeviceCorner(mode, x - w / 2, -h / 2);
        Line(*canvas, a.x(), a.y(), b.x(), b.y());
    }, vertical);
    const auto row = [&](double k) {
        double x = -w / 2, y = h / 2 - k * settings.gridY;
        mode.DocToDevice(x, y);
        return y;
    };
    const auto horizontal = [&](int y) {
        const QPoint a = DeviceCorner(mode, -w / 2, h / 2);
        const QPoint b = DeviceCorner(mode, w / 2, h / 2);
        Line(*canvas, a.x(), y, b.x(), y);
    };
    VisitGridLines(settings.gridY, h, clip.top(), clip.bottom(), row, [&](double k) {
        const double y = k * settings.gridY;
        const QPoint a = DeviceCorner(mode, -w / 2, h / 2 - y);
        const QPoint b = DeviceCorner(mode, w / 2, h / 2 - y);
        Line(*canvas, a.x(), a.y(), b.x(), b.y());
    }, horizontal);
}

void Tpmtgra::DrawFrameAndTables(TDrawMode& mode) const
{
    if (!settings.frameShown || !mode.canvas)
        return;
    TDrawMode frame = mode;
    frame.drawingScale = 1.0;
    platform::Canvas* canvas = frame.canvas;
    const double w = pageWidth, h = pageHeight;
    const std::int32_t marginLeft = settings.MarginInUse(settings.marginLeft);
    const std::int32_t marginTop = settings.MarginInUse(settings.marginTop);
    const std::int32_t marginRight = settings.MarginInUse(settings.marginRight);
    const std::int32_t marginBottom = settings.MarginInUse(settings.marginBottom);
    const TPosition2D innerTopLeft(-w / 2 + marginLeft, h / 2 - marginTop);
    const QPoint topLeft = DeviceCorner(frame, innerTopLeft.x, innerTopLeft.y);
    const QPoint bottomRight = DeviceCorner(frame, w / 2 - marginRight, -h / 2 + marginBottom);

    platform::Pen pen;
    pen.color = platform::TColor(settings.frameColor);
    pen.width = TruncateToDevice((frame.penScaleX + frame.penScaleY) / 2 * settings.FrameWidthInUse());
    canvas->SetPen(pen);
    platform::Brush brush;
    brush.style = platform::BrushStyle::Clear;
    canvas->SetBrush(brush);
    canvas->Rectangle(topLeft.x(), topLeft.y(), bottomRight.x(), bottomRight.y());

    const double tableWidth = titleBlock.GetTotalWidth(frame);
    const double tableHeight = titleBlock.GetTotalHeight(frame);
    titleBlock.DrawAt(TPosition2D(w / 2 - marginRight - tableWidth, -h / 2 + marginBottom + tableHeight),
                      0.0, frame);
    countersignTable.DrawAt(innerTopLeft, -std::numbers::pi / 2, frame);
}

void Tpmtgra::FillPageWhite(TDrawMode& mode, double width, double height) const
{
    platform::Canvas* canvas = mode.canvas;
    if (!canvas)
        return;
    const QPoint topLeft = DeviceCorner(mode, -width / 2, height / 2);
    const QPoint bottomRight = DeviceCorner(mode, width / 2, -height / 2);
    platform::Brush brush;
    brush.color = platform::kWhite;
    canvas->SetBrush(brush);
    canvas->FillRect(QRect(topLeft, QPoint(bottomRight.x() - 1, bottomRight.y() - 1)), brush);
}

// ---------------------------------------------------------------------------
// Preview page image

QImage Tpmtgra::RenderPreviewBitmap(double widthMm, double heightMm) const
{
    const double width = WholeScreenPixels(widthMm);
    const double height = WholeScreenPixels(heightMm);
    QImage bitmap = NewOutputBitmap(width, height);
    if (bitmap.isNull())
        return {};
    {
        platform::PainterCanvas canvas(&bitmap, support::kScreenPixelsPerInch, support::kScreenPixelsPerInch);
        TDrawMode mode;
        mode.Init(&canvas, DrawNormal, 1.0, 1.0, bitmap.width() / 2, bitmap.height() / 2, 0.0, 0.0);
        TDrawMode page = mode;
        FillPageWhite(page, widthMm, heightMm);
        mode.SetScales(settings.ScaleInUse(), settings.ScaleInUse());
        DrawVisibleEntities(mode);
        DrawFrameAndTables(page);
    }
    return bitmap;
}

// ---------------------------------------------------------------------------
// Legend items

std::vector<CEntity*> Tpmtgra::CollectGroups() const
{
    return CollectNamedOfType<CZuhe>(entities_, kGroupTypeId);
}

std::vector<CEntity*> Tpmtgra::CollectLibraryBlocks() const
{
    return CollectNamedOfType<CGraphic>(entities_, kLibraryBlockTypeId);
}

void Tpmtgra::RefreshLegendItems()
{
    bool collected = false;
    std::vector<CEntity*> items;
    for (const auto& e : entities_) {
        if (e->typeId != kLegendTypeId)
            continue;
        auto* legend = dynamic_cast<CTuli*>(e.get());
        if (!legend)
            continue;
        if (!collected) {
            items = CollectLegendItems();
            collected = true;
        }
        legend->SetItems(items);
    }
}

std::vector<CEntity*> Tpmtgra::CollectLegendItems() const
{
    std::vector<CEntity*> items = CollectGroups();
    for (CEntity* block : CollectLibraryBlocks()) {
        // Moved forward past strictly larger keys only: groups stay first.
        const int key = LegendKey(block);
        auto at = items.end();
        while (at != items.begin() && key < LegendKey(*(at - 1)))
            --at;
        items.insert(at, block);
    }
    return items;
}
