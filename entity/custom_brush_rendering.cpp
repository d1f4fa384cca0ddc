// The custom brush as a texture: its pattern drawn into a tile the size of
// the pattern's extent at the canvas resolution, repeated from the device
// origin over the filled path.
//
// Tiles are cached by everything that decides their pixels: the pattern's
// record bytes, both colours, the resolution and the draw kind. The record
// is taken anew on every fill, so a pattern changed in any way (entities
// added, moved, recoloured) can never meet its old tile; equal patterns of
// different brushes (every entity copy clones its brush) share one tile.
// Painting runs on the GUI thread only, so the cache takes no lock.
#include "entity/custom_brush.h"

#include <QHashFunctions>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <vector>

#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/entity_list.h"
#include "entity/group.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/gdiplus_paint.h"
#include "platform/path.h"
#include "support/canvas_text.h"

namespace {

// A pattern so large at this resolution that its tile would not fit in
// memory fills nothing rather than failing inside a paint.
constexpr double kMaxTileSide = 16384.0;
constexpr qint64 kMaxTilePixels = qint64(16) << 20;

constexpr qint64 kCacheBudgetBytes = qint64(64) << 20;
constexpr std::size_t kCacheMaxTiles = 256;

// The tile's far edges come out of millimetre arithmetic a rounding error
// short of W and H, which truncation would pull one pixel inwards, doubling
// the line where two tiles meet. A hair to the right and down keeps them on
// the edge; it is far below anything a pixel shows.
constexpr double kEdgeNudge = 1.0 / 1024.0;

struct TileKey {
    // The pattern entities' records, type codes included.
    QByteArray pattern;
    platform::TColor foreground = 0;
    platform::TColor background = 0;
    int dpi = 0;
    int kind = 0;
    int width = 0;
    int height = 0;
    std::size_t hash = 0;

    bool operator==(const TileKey& o) const
    {
        return hash == o.hash && foreground == o.foreground && background == o.background && dpi == o.dpi &&
               kind == o.kind && width == o.width && height == o.height && pattern == o.pattern;
    }
};

struct CachedTile {
    TileKey key;
    QImage tile;
};

struct TileCache {
    bool enabled = true;
    // Least recently used first.
    std::vector<CachedTile> tiles;
    qint64 bytes = 0;
    std::uint64_t rendered = 0;

    void Clear()
    {
        tiles.clear();
        bytes = 0;
    }
};

TileCache& Cache()
{
    static TileCache cache;
    return cache;
}

QByteArray PatternRecord(const TKvCusBrush& brush)
{
    platform::BinaryWriter out;
    for (const std::unique_ptr<CEntity>& entity : brush.pattern)
        WriteEntityWithType(out, *entity);
    return out.TakeBuffer();
}

QImage RenderNewTile(const TKvCusBrush& brush, int kind, int width, int height, int dpi)
{
    QImage tile(width, height, QImage::Format_RGB32);
    if (tile.isNull())
        return tile;
    // The tile is drawn at the resolution of the canvas it fills.
    const int dotsPerMetre = int(std::lround(dpi / 0.0254));
    tile.setDotsPerMeterX(dotsPerMetre);
    tile.setDotsPerMeterY(dotsPerMetre);
    brush.RenderTile(kind, tile);
    ++Cache().rendered;
    return tile;
}

QImage TileFor(const TKvCusBrush& brush, int kind, int width, int height, int dpi)
{
    TileCache& cache = Cache();
    if (!cache.enabled)
        return RenderNewTile(brush, kind, width, height, dpi);

    TileKey key;
    key.pattern = PatternRecord(brush);
    key.foreground = brush.foreground;
    key.background = brush.background;
    key.dpi = dpi;
    key.kind = kind;
    key.width = width;
    key.height = height;
    key.hash = qHashMulti(0, key.pattern, key.foreground, key.background, dpi, kind, width, height);

    for (auto it = cache.tiles.end(); it != cache.tiles.begin();) {
        --it;
        if (it->key == key) {
            QImage tile = it->tile;
            std::rotate(it, it + 1, cache.tiles.end());
            return tile;
        }
    }

    // Rendering may come back here for patterns inside patterns: no
    // iterator is held across it.
    QImage tile = RenderNewTile(brush, kind, width, height, dpi);
    const qint64 size = tile.sizeInBytes() + key.pattern.size();
    if (tile.isNull() || !cache.enabled || size > kCacheBudgetBytes)
        return tile;
    cache.tiles.push_back({std::move(key), tile});
    cache.bytes += size;
    std::size_t drop = 0;
    while (cache.tiles.size() - drop > kCacheMaxTiles || cache.bytes > kCacheBudgetBytes) {
        const CachedTile& old = cache.tiles[drop];
        cache.bytes -= old.tile.sizeInBytes() + old.key.pattern.size();
        ++drop;
    }
    cache.tiles.erase(cache.tiles.begin(), cache.tiles.begin() + std::ptrdiff_t(drop));
    return tile;
}

}  // namespace

void TKvCusBrush::TileExtent(double& width, double& height) const
{
    TBox2D box;
    UnionExtent(TOwnedEntitySpan(pattern), box);
    width = std::fabs(box.maxX - box.minX);
    height = std::fabs(box.maxY - box.minY);
}

std::optional<platform::GdiBrush> TKvCusBrush::CreateTextureBrush(const TDrawMode& mode) const
{
    double w = 0.0;
    double h = 0.0;
    TileExtent(w, h);
    // The view scale plays no part: the pattern keeps its printed size. A
    // missing canvas answers -1 here.
    const double pw = support::MmToCanvasPixels(mode.canvas, w);
    const double ph = support::MmToCanvasPixels(mode.canvas, h);
    if (!(pw >= 1.0) || !(ph >= 1.0) || pw > kMaxTileSide || ph > kMaxTileSide)
        return std::nullopt;
    const int width = int(pw);
    const int height = int(ph);
    if (qint64(width) * height > kMaxTilePixels)
        return std::nullopt;
    const QImage tile = TileFor(*this, mode.drawKind, width, height, mode.canvas->LogPixelsX());
    if (tile.isNull())
        return std::nullopt;
    return platform::GdiBrush::Texture(tile, platform::WrapMode::Tile);
}

void TKvCusBrush::RenderTile(int drawKind, QImage& bitmap) const
{
    if (bitmap.isNull())
        return;
    const int width = bitmap.width();
    const int height = bitmap.height();
    const int dpi = bitmap.logicalDpiX();
    platform::PainterCanvas canvas(&bitmap, dpi, dpi);

    platform::Brush fill;
    fill.color = background;
    fill.style = platform::BrushStyle::Solid;
    canvas.FillRect(QRect(0, 0, width, height), fill);

    // Drawing millimetre (0, 0) in the middle of the tile, y upwards.
    TDrawMode tile;
    tile.Init(&canvas, drawKind, 1.0, 1.0, width / 2.0 + kEdgeNudge, height / 2.0 + kEdgeNudge, 0.0, 0.0);
    const double a = support::CanvasPixelsToMm(&canvas, width) / 2.0;
    const double b = support::CanvasPixelsToMm(&canvas, height) / 2.0;
    // The pattern spans the tile exactly, so that its right and bottom
    // edges fall on the next tile's left and top.
    DrawPattern(tile, TPosition2D(-a, b), TPosition2D(a, -b));
}

void TKvCusBrush::DrawPattern(const TDrawMode& mode, const TPosition2D& corner1, const TPosition2D& corner2) const
{
    if (pattern.empty() || !mode.canvas)
        return;
    // Clones: the brush's own pattern is never changed by drawing.
    CZuhe fitted{TOwnedEntitySpan(pattern)};
    TBox2D extent;
    fitted.GetExtent(extent);
    const double minX = std::min(extent.minX, extent.maxX);
    const double maxX = std::max(extent.minX, extent.maxX);
    const double minY = std::min(extent.minY, extent.maxY);
    const double maxY = std::max(extent.minY, extent.maxY);
    fitted.MoveGrip(mode, TPosition2D(minX, maxY), corner1, 2);
    // Each direction on its own: the tile's pixel size is truncated in each,
    // so one common factor would leave a gap along one of them.
    const double fx = maxX > minX ? (corner2.x - corner1.x) / (maxX - minX) : 1.0;
    const double fy = maxY > minY ? (corner1.y - corner2.y) / (maxY - minY) : 1.0;
    if (std::isfinite(fx) && std::isfinite(fy) && fx != 0.0 && fy != 0.0 && (fx != 1.0 || fy != 1.0))
        fitted.Scale(corner1, fx, fy);
    for (const std::unique_ptr<CEntity>& member : fitted.members) {
        member->SetPenColor(foreground);
        member->Draw(mode);
    }
}

void TKvCusBrush::FillPath(const TDrawMode& mode, const platform::Path& path) const
{
    if (!mode.canvas)
        return;
    const std::optional<platform::GdiBrush> texture = CreateTextureBrush(mode);
    if (!texture)
        return;
    platform::Graphics graphics(*mode.canvas);
    graphics.SetPageUnit(platform::Unit::Pixel);
    graphics.FillPath(*texture, path);
}

void TKvCusBrush::SetTileCacheEnabled(bool enabled)
{
    TileCache& cache = Cache();
    cache.enabled = enabled;
    if (!enabled)
        cache.Clear();
}

bool TKvCusBrush::TileCacheEnabled()
{
    return Cache().enabled;
}

void TKvCusBrush::ClearTileCache()
{
    Cache().Clear();
}

std::uint64_t TKvCusBrush::TilesRendered()
{
    return Cache().rendered;
}

bool CEntity::FillPathWithCustomBrush(const TDrawMode& mode, const platform::Path& path) const
{
    if (!customBrush)
        return false;
    // The pattern is drawn in the entity's fill colour.
    customBrush->foreground = brushColor;
    customBrush->FillPath(mode, path);
    return true;
}
