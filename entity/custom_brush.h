// A fill made of drawing entities, repeated as a tile over the interior of a
// closed entity. The brush owns its pattern entities; entities hand brushes
// to each other only as copies.
//
// Record: int32 version (0, ignored on reading), int32 foreground, int32
// background, int32 n, then n x (int32 type code + entity record).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/colour.h"

class CEntity;
class QImage;
class TDrawMode;
class TPosition2D;

namespace platform {
class BinaryWriter;
class BinaryReader;
class Path;
struct GdiBrush;
}  // namespace platform

class TKvCusBrush {
public:
    // Pen colour of every pattern entity when the tile is drawn; the owning
    // entity sets it from its brushColor before each fill.
    platform::TColor foreground = platform::kBlack;
    // Fills the whole tile before the pattern is drawn.
    platform::TColor background = platform::kWhite;
    // In drawing order; never null, never shared.
    std::vector<std::unique_ptr<CEntity>> pattern;

    TKvCusBrush();
    // Colours reset, then clones of the given entities (the caller keeps them).
    explicit TKvCusBrush(std::span<const CEntity* const> entities);
    explicit TKvCusBrush(std::span<const std::unique_ptr<CEntity>> entities);
    ~TKvCusBrush();

    // Copies go through Clone and CopyFrom, which make deep copies.
    TKvCusBrush(const TKvCusBrush&) = delete;
    TKvCusBrush& operator=(const TKvCusBrush&) = delete;

    void ResetColors();
    // Resets the colours, then appends a clone of each entity, in order.
    void AddClones(std::span<const CEntity* const> entities);
    void AddClones(std::span<const std::unique_ptr<CEntity>> entities);
    // Clones of the pattern entities, in order, owned by the caller.
    std::vector<std::unique_ptr<CEntity>> ClonePattern() const;
    // A deep copy: both colours and a clone of every pattern entity.
    std::unique_ptr<TKvCusBrush> Clone() const;
    // Replaces this brush's colours and pattern by copies of the other's.
    void CopyFrom(const TKvCusBrush& other);
    // Same number of pattern entities, pairwise equal; colours not compared.
    bool IsEqual(const TKvCusBrush& other) const;

    void Save(platform::BinaryWriter& out) const;
    // Stores the colours and appends the stored entities to the pattern;
    // callers load into a new brush. n <= 0 reads no entries.
    void Load(platform::BinaryReader& in);

    // Rendering (custom_brush_rendering.cpp). The tile is the pattern's
    // extent at the canvas resolution, whatever the view zoom; tiles repeat
    // from the device origin. A pattern without area, or a mode without a
    // canvas, gives no texture and fills nothing.

    // Width and height in millimetres of the pattern's extent; 0 x 0 when empty.
    void TileExtent(double& width, double& height) const;
    // The tile for the mode's canvas resolution and draw kind, as a
    // repeating texture.
    std::optional<platform::GdiBrush> CreateTextureBrush(const TDrawMode& mode) const;
    // Background, then the pattern fitted exactly to the bitmap, drawn at
    // the bitmap's resolution (QImage::logicalDpiX).
    void RenderTile(int drawKind, QImage& bitmap) const;
    // The pattern's extent mapped onto corner1 (top left) - corner2 (bottom
    // right), each pattern entity drawn in the foreground colour.
    void DrawPattern(const TDrawMode& mode, const TPosition2D& corner1, const TPosition2D& corner2) const;
    // The path is in device pixels of the mode's canvas.
    void FillPath(const TDrawMode& mode, const platform::Path& path) const;

    // Tiles are shared by every brush of equal pattern record, colours,
    // resolution and draw kind, so repaints and copies reuse them. Turning
    // the cache off (benchmarks) also empties it.
    static void SetTileCacheEnabled(bool enabled);
    static bool TileCacheEnabled();
    static void ClearTileCache();
    // Tiles rendered since the program started.
    static std::uint64_t TilesRendered();
};
