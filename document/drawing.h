// The drawing: sheet, layers, the two frame tables, page settings, the
// settings block and the entity list with its selection.
//
// Ownership: the drawing owns its entities; the selection and the hot entity
// only point into the list. The selection never holds an entity twice (a
// hash set beside it keeps appends O(1)), so moves and copies apply once.
// Entities on hidden or display-only layers are never picked by hit tests,
// hover or window selection.
#pragma once

#include <QString>

#include <QImage>

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "document/page_settings.h"
#include "document/table_entity.h"
#include "entity/entity_list.h"
#include "geometry/box.h"
#include "geometry/draw_mode.h"
#include "geometry/position.h"
#include "platform/colour.h"

namespace platform {
class Canvas;
}

class CEntity;
class CLine;
class CZuhe;
class TKvCusBrush;
class TSpatialIndex;

// The sheet settings block, held verbatim by the drawing's file.
struct TDrawingSettings {
    std::int32_t paperCode = 9;
    std::int32_t orientation = 1;  // 0 portrait, 1 landscape
    std::array<std::uint8_t, 8> reserved1{};
    // Drawing units per paper millimetre (the "1:" value).
    double drawingScale = 1.0;
    double reservedValue = 100.0;
    std::uint8_t gridShown = 1;
    // Padding of the stored block: zero when written here, kept as read.
    std::array<std::uint8_t, 7> padding1{};
    double gridX = 10.0;  // paper mm
    double gridY = 10.0;
    std::int32_t gridColor = 0xC0C0C0;
    std::int32_t gridPenStyle = 2;  // pen style in the low byte
    std::uint8_t frameShown = 1;
    std::array<std::uint8_t, 3> padding2{};
    std::int32_t frameWidth = 5;  // screen pixels
    std::int32_t marginTop = 10;  // paper mm from the sheet edge
    std::int32_t marginLeft = 20;
    std::int32_t marginBottom = 10;
    std::int32_t marginRight = 10;
    std::int32_t frameColor = 0;
    std::array<std::uint8_t, 4> reserved2{};

    // The block is kept byte for byte as read; odd values are bounded where
    // they are used, never stored back changed.
    static constexpr std::int32_t kMaxMargin = 10000;
    static constexpr std::int32_t kMaxFrameWidth = 100;

    // The scale every output divides by: 1 for 0, a negative or a value that
    // is not a finite number.
    double ScaleInUse() const;
    // A grid of spacing 0 or below (or not a number) is not drawn.
    bool GridDrawn() const;
    // Margins within +-kMaxMargin mm, the frame pen within 0..kMaxFrameWidth.
    static std::int32_t MarginInUse(std::int32_t margin);
    std::int32_t FrameWidthInUse() const;

    bool operator==(const TDrawingSettings&) const = default;
};

enum LayerState : int {
    LayerEditable = 0,
    LayerDisplayOnly = 1,
    LayerHidden = 2,
};

// One layer record; the number matches CEntity::layer.
struct Tgralayer {
    QString state;
    std::int32_t number = 0;

    static QString StateText(int code);

    void SetState(const QString& text) { state = text; }
    // Exact compare with the three state texts; anything else is editable.
    int GetStateCode() const;
    QString GetStateText() const { return StateText(GetStateCode()); }

    // int32 number, then the state as a code page 936 narrow text.
    void Save(platform::BinaryWriter& out) const;
    void Load(platform::BinaryReader& in);

    bool operator==(const Tgralayer&) const = default;
};

// Legends list the drawing's library groups and blocks; the drawing hands
// them the current list right before they draw. The list does not own.
class CLegendItemsHolder {
public:
    virtual ~CLegendItemsHolder() = default;
    virtual void SetLegendItems(std::vector<CEntity*> items) = 0;
};

// Outcome of a picture export; every failure has been reported through the
// message service.
enum class TExportResult { Written, UnknownFormat, SizeRefused, WriteFailed };

// What the hover step wants the screen cursor to show; the window maps it.
enum class THoverCursor { Arrow, SizeAll, Cross };

// Whether a view render first takes in changes made to entities in place
// (after an edit) or culls by the boxes the index last saw (scrolling,
// zooming, repaints: a view of a small part then costs that part).
enum class TViewRefresh { TakeInChanges, AsIndexed };

class Tpmtgra {
public:
    static constexpr double kDefaultPageWidth = 297.0;
    static constexpr double kDefaultPageHeight = 210.0;
    // A page side read from a file lies in (0, kMaxPageSide] mm: 100 m of
    // paper is far beyond any plotter, and the sheet, grid and output loops
    // stay bounded. A side that is not a number or not above 0 becomes the
    // default side; a longer one is cut to the limit. Valid sides are kept
    // exactly.
    static constexpr double kMaxPageSide = 100000.0;

    double pageWidth = kDefaultPageWidth;    // paper mm
    double pageHeight = kDefaultPageHeight;  // paper mm
    platform::TColor pageColor = 0xFFFFFF;
    QString unitText;
    std::vector<Tgralayer> layers;
    TPmtGrid titleBlock;
    TPmtGrid countersignTable;
    KvPrintDevMode printDevMode;
    QString filePath;
    bool hasFile = false;
    bool modified = false;
    TDrawingSettings settings;

    Tpmtgra();
    ~Tpmtgra();
    // Copies go through Clone / CopyFrom, which leave the per-window state.
    Tpmtgra(const Tpmtgra&) = delete;
    Tpmtgra& operator=(const Tpmtgra&) = delete;

    void ResetDefaults();
    void ResetPrintDevMode();
    void SetModified(bool value) { modified = value; }
    void SetUnitText(const QString& text) { unitText = text; }
    QString GetUnitText() const { return unitText; }
    KvPrintDevMode GetPrintDevMode() const { return printDevMode; }
    // Also keeps paper code and orientation of the settings block in step.
    void SetPrintDevMode(const KvPrintDevMode& mode);

    // Writes the version 3.0 file through a temporary beside the target, so
    // a failed save leaves the previous file intact. Marks the drawing saved
    // (path, hasFile, not modified) only on success.
    bool SaveToFile(const QString& path);
    // 0 when no file exists at path (only filePath changes), 1 when read.
    // A damaged or unreadable file throws platform::ReadError and leaves the
    // drawing as it was.
    int LoadFromFile(const QString& path);
    // Writes only when the drawing has a file: 0 when it has none (nothing
    // written; the caller asks for a path), 1 when written (no longer
    // modified), -1 when the write failed (marks unchanged, old file kept).
    int Save(const QString& path);
    // Writes to path and marks the drawing saved there; false when the write
    // failed (marks unchanged).
    bool SaveAs(const QString& path);
    // The whole file record, without touching the marks.
    void WriteFileRecord(platform::BinaryWriter& out) const;
    // The record in three parts, as undo snapshots keep it: everything before
    // the entity count, the entity records, everything after them.
    void WriteFileHead(platform::BinaryWriter& out) const;
    void WriteFileTail(platform::BinaryWriter& out) const;
    // Reads a file record of any version into this drawing, which must be
    // freshly constructed.
    void ReadFileRecord(platform::BinaryReader& in);

    // Entity list, in drawing order (first drawn first).
    const TOwnedEntityList& Entities() const { return entities_; }
    // Takes ownership; null is ignored.
    void AddEntity(std::unique_ptr<CEntity> entity);
    // Takes ownership and puts the entity before the one at position (at the
    // end when position is the count or beyond); null is ignored.
    void InsertEntity(int position, std::unique_ptr<CEntity> entity);
    // Destroys an entity of the list and drops it from the selection and
    // hot pointer; a pointer not in the list is left alone.
    void DeleteEntity(CEntity* entity);
    // DeleteEntity for many in one pass over the list; pointers not in the
    // list (and repeats) are left alone.
    void DeleteEntities(TEntitySpan list);
    void BringToFront(CEntity* entity);
    void SendToBack(CEntity* entity);
    // Hands the entity list over (selection and hot entity cleared), or puts
    // a list in place of the present one without marking the drawing
    // modified: undo rebuilds drawings from snapshots this way.
    TOwnedEntityList TakeEntities();
    void AdoptEntities(TOwnedEntityList entities);
    bool IsEmpty() const { return entities_.empty(); }
    int GetCount() const { return int(entities_.size()); }

    // Selection, in selection order.
    const TEntityList& Selection() const { return selection_; }
    TEntityList GetSelection() const { return selection_; }
    int GetSelectedCount() const { return int(selection_.size()); }
    void ClearSelection();
    bool IsSelected(const CEntity* entity) const;
    // Appends unless null or already selected; true when appended.
    bool AddToSelection(CEntity* entity);
    CEntity* HotEntity() const { return hotEntity_; }
    THoverCursor HoverCursor() const { return hoverCursor_; }

    // Spatial queries. Every entity whose query box (everywhere it can be
    // hit, snapped or inked) meets the box, in list order; callers still run
    // each entity's own test, so answers equal a scan of the whole list.
    // The box is in drawing units; what entities reach beyond their box in
    // device pixels (pens, group frames) is taken at the pixel size of the
    // view the drawing last served (every entity before any view).
    TEntityList EntitiesNear(const TBox2D& box) const;
    // Every entity that may answer a hit, grip or snap within the aperture
    // (device pixels, at least the pick aperture) of the point in the view;
    // in list order. What snapping tools hand SnapToEntities.
    TEntityList EntitiesNear(const TDrawMode& view, const TPosition2D& point, double aperture) const;
    // Takes in changes made to entities in place since the last refresh, at
    // the drawing's scale; the window calls it where it re-renders after a
    // finished change. Queries between refreshes see the boxes it took.
    void RefreshIndex();
    // Off, every query scans the whole list (the baseline the tests and
    // benchmarks compare against); on by default.
    void SetSpatialIndexEnabled(bool enabled);
    bool SpatialIndexEnabled() const { return indexEnabled_; }

    // First editable, visible entity hit within the pick aperture.
    CEntity* FindEntityAt(const TDrawMode& mode, const TPosition2D& point) const;
    // Hover step of the select tool; may move point onto a grip of a
    // selected entity.
    void UpdateHoverCursor(const TDrawMode& mode, TPosition2D& point);
    // Click selection; modifier 2 (Ctrl) adds to the selection.
    bool SelectHotEntity(int modifier);
    // Appends every editable entity strictly inside the box.
    bool SelectInsideRect(TBox2D box);
    // Asks first; 1 when entities were deleted.
    int DeleteSelected();

    // Layers. The first record with a number decides; no record: editable.
    bool IsLayerVisible(int number) const;
    int GetLayerState(int number) const;
    int GetEntityLayerState(const CEntity* entity) const;
    void AddMissingLayers();

    // Groups and patterns.
    static std::unique_ptr<CZuhe> MakeGroup(TEntitySpan list);
    CZuhe* GroupSelection();
    void Ungroup(const CZuhe* group);
    int ExtractBrushPattern(const TKvCusBrush* brush);
    // The selection, grouped, offered to the library of that index file
    // through the installed runner (library_save.h). True only when the
    // library took it; the drawing is not changed.
    bool SaveSelectionToLibrary(const QString& databasePath, int categoryIndex) const;

    // Snapping support.
    void IntersectAllWithLine(const CLine& line, std::vector<TPosition2D>& out) const;
    bool SnapIntersection(const CEntity* entity, const TPosition2D& point, const TDrawMode& mode,
                          TPosition2D& out) const;

    // Rendering (drawing_rendering.cpp). Entities are culled against the
    // canvas clip box; an entity that throws while drawn loses only its own
    // picture.
    //
    // The document window's view: entities on visible layers, box frames
    // when asked, then the selection's grips (the view keeps draw kind 1).
    // Only the entities the index finds near the clip box are looked at.
    void Draw(TDrawMode& view, bool withBoxFrames, TViewRefresh refresh = TViewRefresh::TakeInChanges) const;
    void DrawEntity(CEntity* entity, TDrawMode& mode) const;
    // Grips of selected entities (draw kind not 0) or their plain redraw.
    void DrawSelection(TDrawMode mode) const;
    // Sheet fill and edges clipped to the canvas clip box, then the grid.
    void DrawPage(TDrawMode& mode) const;
    void DrawGrid(TDrawMode& mode) const;
    void DrawFrameAndTables(TDrawMode& mode) const;
    void FillPageWhite(TDrawMode& mode, double width, double height) const;
    // Entities for print and export; multiplies the context's scale by the
    // drawing scale.
    void DrawForOutput(TDrawMode& mode) const;
    void DrawVisibleEntities(TDrawMode& mode) const;
    // The print preview's page image of a paper of the given size; a null
    // image (after the warning) when no bitmap of that size can be made.
    QImage RenderPreviewBitmap(double widthMm, double heightMm) const;

    // Picture output (picture_export.cpp). The lower-cased extension picks
    // .wmf, .emf, .bmp (24-bit) or .jpg (quality 100).
    TExportResult ExportPicture(const QString& path) const;
    // The selected entities at paper size on white, to the system
    // clipboard. False (after the message) for an empty selection or a
    // bitmap too large to make.
    bool CopyPictureToClipboard() const;
    // The bitmap CopyPictureToClipboard places; null when it cannot be made.
    QImage SelectionBitmap() const;
    // Replaces the application clipboard's entities with clones of the
    // selection; an empty selection leaves the clipboard alone.
    void CopySelection(std::deque<std::unique_ptr<CEntity>>& clipboard) const;

    // Legend support: groups (code 21) by groupId and library blocks (code
    // 18) by blockId, one entry per name, groups first on equal keys.
    std::vector<CEntity*> CollectGroups() const;
    std::vector<CEntity*> CollectLibraryBlocks() const;
    std::vector<CEntity*> CollectLegendItems() const;

    // Deep copy for undo: every entity cloned once; path, selection and hot
    // entity are not copied.
    std::unique_ptr<Tpmtgra> Clone() const;
    void CopyFrom(const Tpmtgra& src);

    // "至少选择一个图元!" / "提示", the warning of the commands that need a
    // selection.
    static void WarnNothingSelected();

private:
    void AppendOwned(std::unique_ptr<CEntity> entity);
    void RemoveFromSelection(const CEntity* entity);
    // Destroys the selected entities, the index kept in step.
    void EraseSelectedEntities();
    // Hands every legend of the list its candidates again, so that none
    // keeps a pointer to an entity just destroyed.
    void RefreshLegendItems();
    // DrawEntity with the legend items of the pass: collected (two scans of
    // the list) for the first legend drawn, then handed to every other.
    void DrawEntity(CEntity* entity, TDrawMode& mode, std::optional<std::vector<CEntity*>>& legendItems) const;
    // Takes over everything a file holds from src; the selection is dropped.
    void TakeFileContents(Tpmtgra& src);
    // Draws the entities of visible layers, each guarded; culls against the
    // clip box when asked.
    void DrawEntities(TDrawMode& mode, bool cull, bool withBoxFrames,
                      TViewRefresh refresh = TViewRefresh::TakeInChanges) const;
    // The index in step with the list, built at the drawing scale when it is
    // not; null when switched off.
    TSpatialIndex* ReadyIndex(double drawingScale) const;
    // Candidates for a pick in the view; false when the index cannot answer
    // for it (switched off, a view without a usable pixel size, or texts
    // filed at another drawing scale): then scan the whole list.
    bool PickCandidates(const TDrawMode& view, const TPosition2D& point, double aperture, TEntityList& out) const;
    // The first editable entity of the candidates hit at the point.
    template <class Span>
    CEntity* FirstHit(const Span& candidates, const TDrawMode& mode, const TPosition2D& point) const;
    void NoteView(const TDrawMode& view) const;
    // White sheet, entities and frame of an exported picture of width x
    // height pixels, the sheet centre in its middle.
    void DrawExportPage(platform::Canvas& canvas, double drawingScale, int width, int height) const;

    // Every change of the list goes through the members above, which keep
    // the spatial index in step.
    TOwnedEntityList entities_;
    TEntityList selection_;
    // Selected entities with their place in the selection order.
    std::unordered_map<const CEntity*, std::uint64_t> selectedSet_;
    std::uint64_t selectionCounter_ = 0;
    // A cache of where entities are; rebuilt, refreshed and queried from
    // const members.
    mutable std::unique_ptr<TSpatialIndex> index_;
    bool indexEnabled_ = true;
    // Drawing units per device pixel and pen scale of the last view served.
    mutable double lastPixelSize_ = 0.0;
    mutable double lastPixelScale_ = 1.0;
    // Bytes of the record last written or read: the writer reserves them
    // up front instead of growing through copies.
    mutable qint64 recordSizeHint_ = 0;
    CEntity* hotEntity_ = nullptr;
    THoverCursor hoverCursor_ = THoverCursor::Arrow;
};
