#include "document/drawing.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>

#include "document/spatial_index.h"
#include "entity/custom_brush.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/group.h"
#include "entity/line.h"
#include "platform/block_arena.h"
#include "platform/user_messages.h"

namespace {

const QString kStateEditable = QStringLiteral("可编辑");
const QString kStateDisplayOnly = QStringLiteral("只显示");
const QString kStateHidden = QStringLiteral("隐藏");

}  // namespace

// ---------------------------------------------------------------------------
// TDrawingSettings

double TDrawingSettings::ScaleInUse() const
{
    // The negated test also catches NaN.
    return drawingScale > 0.0 && std::isfinite(drawingScale) ? drawingScale : 1.0;
}

bool TDrawingSettings::GridDrawn() const
{
    return gridShown && gridX > 0.0 && gridY > 0.0;
}

std::int32_t TDrawingSettings::MarginInUse(std::int32_t margin)
{
    return std::clamp(margin, -kMaxMargin, kMaxMargin);
}

std::int32_t TDrawingSettings::FrameWidthInUse() const
{
    return std::clamp(frameWidth, std::int32_t{0}, kMaxFrameWidth);
}

// ---------------------------------------------------------------------------
// Tgralayer

QString Tgralayer::StateText(int code)
{
    switch (code) {
    case LayerDisplayOnly:
        return kStateDisplayOnly;
    case LayerHidden:
        return kStateHidden;
    default:
        return kStateEditable;
    }
}

int Tgralayer::GetStateCode() const
{
    if (state == kStateDisplayOnly)
        return LayerDisplayOnly;
    if (state == kStateHidden)
        return LayerHidden;
    return LayerEditable;
}

// ---------------------------------------------------------------------------
// Tpmtgra: construction and state

Tpmtgra::Tpmtgra() : index_(std::make_unique<TSpatialIndex>())
{
    ResetDefaults();
}

Tpmtgra::~Tpmtgra()
{
    // Pointers first, so nothing dangles while the entities go.
    selection_.clear();
    selectedSet_.clear();
    hotEntity_ = nullptr;
    index_->Invalidate();
    entities_.clear();
}

void Tpmtgra::ResetDefaults()
{
    hasFile = false;
    modified = false;
    hotEntity_ = nullptr;
    hoverCursor_ = THoverCursor::Arrow;
    pageWidth = kDefaultPageWidth;
    pageHeight = kDefaultPageHeight;
    pageColor = 0xFFFFFF;
    unitText.clear();
    settings = TDrawingSettings{};

    titleBlock = TPmtGrid();
    for (int i = 0; i < 4; ++i)
        titleBlock.AddCol(20.0);
    for (int i = 0; i < 4; ++i)
        titleBlock.AddRow(6.0);
    titleBlock.MergeRange(1, 0, 3, 0);
    titleBlock.MergeRange(1, 1, 3, 1);

    countersignTable = TPmtGrid();
    for (int i = 0; i < 4; ++i)
        countersignTable.AddCol(20.0);
    countersignTable.AddRow(6.0);

    ResetPrintDevMode();
}

void Tpmtgra::ResetPrintDevMode()
{
    printDevMode.Set(9, 1, QStringLiteral("A4"));
}

void Tpmtgra::SetPrintDevMode(const KvPrintDevMode& mode)
{
    printDevMode.Assign(mode);
    settings.paperCode = mode.paperId;
    settings.orientation = mode.orientation;
}

// ---------------------------------------------------------------------------
// Entity list

void Tpmtgra::AppendOwned(std::unique_ptr<CEntity> entity)
{
    CEntity* raw = entity.get();
    entities_.push_back(std::move(entity));
    index_->Append(raw);
}

void Tpmtgra::AddEntity(std::unique_ptr<CEntity> entity)
{
    if (!entity)
        return;
    AppendOwned(std::move(entity));
    modified = true;
}

void Tpmtgra::InsertEntity(int position, std::unique_ptr<CEntity> entity)
{
    if (!entity)
        return;
    if (position < 0)
        position = 0;
    if (std::size_t(position) >= entities_.size()) {
        AddEntity(std::move(entity));
        return;
    }
    CEntity* raw = entity.get();
    entities_.insert(entities_.begin() + position, std::move(entity));
    index_->InsertAt(std::size_t(position), raw);
    modified = true;
}

void Tpmtgra::RemoveFromSelection(const CEntity* entity)
{
    if (selectedSet_.erase(entity) == 0)
        return;
    const auto it = std::find(selection_.begin(), selection_.end(), entity);
    if (it != selection_.end())
        selection_.erase(it);
}

void Tpmtgra::DeleteEntity(CEntity* entity)
{
    if (!entity)
        return;
    const auto it = std::find_if(entities_.begin(), entities_.end(),
                                 [entity](const std::unique_ptr<CEntity>& e) { return e.get() == entity; });
    if (it == entities_.end())
        return;
    RemoveFromSelection(entity);
    if (hotEntity_ == entity)
        hotEntity_ = nullptr;
    index_->EraseAt(std::size_t(it - entities_.begin()));
    entities_.erase(it);
    RefreshLegendItems();
}

void Tpmtgra::DeleteEntities(TEntitySpan list)
{
    std::unordered_set<const CEntity*> doomed(list.begin(), list.end());
    doomed.erase(nullptr);
    if (doomed.empty())
        return;
    // One pass: deleting one by one would be quadratic in a large selection.
    std::vector<bool> flagged(entities_.size());
    bool any = false;
    for (std::size_t i = 0; i < entities_.size(); ++i) {
        flagged[i] = doomed.contains(entities_[i].get());
        any = any || flagged[i];
    }
    if (!any)
        return;
    std::erase_if(selection_, [this, &doomed](CEntity* e) {
        if (!doomed.contains(e))
            return false;
        selectedSet_.erase(e);
        return true;
    });
    if (hotEntity_ && doomed.contains(hotEntity_))
        hotEntity_ = nullptr;
    index_->EraseFlagged(flagged);
    std::erase_if(entities_, [&doomed](const std::unique_ptr<CEntity>& e) { return doomed.contains(e.get()); });
    RefreshLegendItems();
}

void Tpmtgra::BringToFront(CEntity* entity)
{
    const auto it = std::find_if(entities_.begin(), entities_.end(),
                                 [entity](const std::unique_ptr<CEntity>& e) { return e.get() == entity; });
    if (entity && it != entities_.end()) {
        index_->MoveToBack(std::size_t(it - entities_.begin()));
        std::rotate(it, it + 1, entities_.end());
    }
}

void Tpmtgra::SendToBack(CEntity* entity)
{
    const auto it = std::find_if(entities_.begin(), entities_.end(),
                                 [entity](const std::unique_ptr<CEntity>& e) { return e.get() == entity; });
    if (entity && it != entities_.end()) {
        index_->MoveToFront(std::size_t(it - entities_.begin()));
        std::rotate(entities_.begin(), it, it + 1);
    }
}

void Tpmtgra::EraseSelectedEntities()
{
    std::vector<bool> flagged(entities_.size());
    for (std::size_t i = 0; i < entities_.size(); ++i)
        flagged[i] = selectedSet_.contains(entities_[i].get());
    index_->EraseFlagged(flagged);
    std::erase_if(entities_, [this](const std::unique_ptr<CEntity>& e) { return selectedSet_.contains(e.get()); });
    RefreshLegendItems();
}

TOwnedEntityList Tpmtgra::TakeEntities()
{
    ClearSelection();
    hotEntity_ = nullptr;
    index_->Invalidate();
    return std::exchange(entities_, {});
}

void Tpmtgra::AdoptEntities(TOwnedEntityList entities)
{
    ClearSelection();
    hotEntity_ = nullptr;
    // The index points at the entities it was built for; another list of
    // the same length must not pass for them.
    index_->Invalidate();
    entities_ = std::move(entities);
}

// ---------------------------------------------------------------------------
// Selection

void Tpmtgra::ClearSelection()
{
    selection_.clear();
    selectedSet_.clear();
    selectionCounter_ = 0;
}

bool Tpmtgra::IsSelected(const CEntity* entity) const
{
    return entity && selectedSet_.contains(entity);
}

bool Tpmtgra::AddToSelection(CEntity* entity)
{
    if (!entity || !selectedSet_.emplace(entity, selectionCounter_).second)
        return false;
    ++selectionCounter_;
    selection_.push_back(entity);
    return true;
}

void Tpmtgra::SetSpatialIndexEnabled(bool enabled)
{
    indexEnabled_ = enabled;
    if (!enabled)
        index_->Invalidate();
}

TSpatialIndex* Tpmtgra::ReadyIndex(double drawingScale) const
{
    if (!indexEnabled_)
        return nullptr;
    if (!index_->Built() || index_->Size() != entities_.size() || index_->UnitText() != unitText)
        index_->Build(entities_, drawingScale, unitText);
    return index_.get();
}

void Tpmtgra::NoteView(const TDrawMode& view) const
{
    const double size = view.PixelSize();
    if (std::isnan(size))
        return;
    lastPixelSize_ = size;
    lastPixelScale_ = std::max({1.0, std::fabs(view.penScaleX), std::fabs(view.penScaleY)});
}

namespace {

// Room for rounding in boxes of this size, drawing units.
double BoxSlack(const TBox2D& box)
{
    return 1e-7 * (std::fabs(box.minX) + std::fabs(box.minY) + std::fabs(box.maxX) + std::fabs(box.maxY));
}

}  // namespace

TEntityList Tpmtgra::EntitiesNear(const TBox2D& box) const
{
    TEntityList out;
    TSpatialIndex* index = ReadyIndex(settings.ScaleInUse());
    if (!index || !(lastPixelSize_ > 0)) {
        out.reserve(entities_.size());
        for (const auto& e : entities_)
            out.push_back(e.get());
        return out;
    }
    index->Query(box, lastPixelSize_, 0.0, lastPixelScale_, BoxSlack(box), out);
    return out;
}

bool Tpmtgra::PickCandidates(const TDrawMode& view, const TPosition2D& point, double aperture,
                             TEntityList& out) const
{
    if (!indexEnabled_)
        return false;
    TSpatialIndex* index = ReadyIndex(view.drawingScale);
    const double reach = view.PickReach(std::max(std::fabs(aperture), PickAperture));
    // Paper-sized texts filed at another scale may reach anywhere.
    if (!index || std::isnan(reach) || !(view.drawingScale == index->DrawingScale()))
        return false;
    NoteView(view);
    const TBox2D box{point.x - reach, point.y - reach, point.x + reach, point.y + reach};
    const double pixelScale = std::max({1.0, std::fabs(view.penScaleX), std::fabs(view.penScaleY)});
    index->Query(box, view.PixelSize(), 0.0, pixelScale, BoxSlack(box), out, true);
    return true;
}

TEntityList Tpmtgra::EntitiesNear(const TDrawMode& view, const TPosition2D& point, double aperture) const
{
    TEntityList out;
    if (PickCandidates(view, point, aperture, out))
        return out;
    out.clear();
    out.reserve(entities_.size());
    for (const auto& e : entities_)
        out.push_back(e.get());
    return out;
}

void Tpmtgra::RefreshIndex()
{
    if (indexEnabled_)
        index_->Refresh(entities_, settings.ScaleInUse(), unitText);
}

template <class Span>
CEntity* Tpmtgra::FirstHit(const Span& candidates, const TDrawMode& mode, const TPosition2D& point) const
{
    for (const auto& item : candidates) {
        CEntity* e = &*item;
        if (e->HitTest(mode, point, PickAperture) && GetEntityLayerState(e) == LayerEditable)
            return e;
    }
    return nullptr;
}

CEntity* Tpmtgra::FindEntityAt(const TDrawMode& mode, const TPosition2D& point) const
{
    TEntityList near;
    if (PickCandidates(mode, point, PickAperture, near))
        return FirstHit(near, mode, point);
    return FirstHit(entities_, mode, point);
}

void Tpmtgra::UpdateHoverCursor(const TDrawMode& mode, TPosition2D& point)
{
    if (entities_.empty()) {
        hoverCursor_ = THoverCursor::Arrow;
        hotEntity_ = nullptr;
        return;
    }

    TEntityList near;
    const bool indexed = PickCandidates(mode, point, PickAperture, near);
    // A large selection is looked at only where it is near the point, in
    // selection order.
    TEntityList nearSelected;
    const bool fewSelected = !indexed || selection_.size() <= 16;
    if (!fewSelected) {
        for (CEntity* e : near)
            if (selectedSet_.contains(e))
                nearSelected.push_back(e);
        std::sort(nearSelected.begin(), nearSelected.end(), [this](const CEntity* a, const CEntity* b) {
            return selectedSet_.at(a) < selectedSet_.at(b);
        });
    }

    // Selected entities win, a grip at once; a selected entity that has
    // since gone to a locked or hidden layer is not picked either.
    CEntity* found = nullptr;
    TPosition2D grip;
    for (CEntity* e : fewSelected ? selection_ : nearSelected) {
        if (!e->HitTest(mode, point, PickAperture) || GetEntityLayerState(e) != LayerEditable)
            continue;
        found = e;
        if (e->HitGrip(mode, point, grip, PickAperture))
            break;
    }
    if (!found)
        found = indexed ? FirstHit(near, mode, point) : FirstHit(entities_, mode, point);

    if (!found) {
        hoverCursor_ = THoverCursor::Arrow;
        hotEntity_ = nullptr;
        return;
    }
    hotEntity_ = found;
    hoverCursor_ = THoverCursor::SizeAll;
    if (IsSelected(found) && found->HitGrip(mode, point, grip, PickAperture)) {
        point = grip;
        hoverCursor_ = THoverCursor::Cross;
    }
}

bool Tpmtgra::SelectHotEntity(int modifier)
{
    constexpr int kCtrl = 2;
    if (!hotEntity_) {
        if (modifier != kCtrl)
            ClearSelection();
        return false;
    }
    if (IsSelected(hotEntity_))
        return true;
    if (modifier != kCtrl)
        ClearSelection();
    AddToSelection(hotEntity_);
    return true;
}

bool Tpmtgra::SelectInsideRect(TBox2D box)
{
    // Wholly inside means inside the box the entity is filed under.
    TEntityList candidates;
    if (TSpatialIndex* index = ReadyIndex(settings.ScaleInUse()))
        index->Query(box, 0.0, 0.0, 1.0, BoxSlack(box), candidates);
    else
        for (const auto& e : entities_)
            candidates.push_back(e.get());
    bool added = false;
    for (CEntity* e : candidates) {
        if (GetEntityLayerState(e) == LayerEditable && e->IsInsideRect(box))
            added |= AddToSelection(e);
    }
    return added;
}

int Tpmtgra::DeleteSelected()
{
    if (selection_.empty())
        return 0;
    platform::MessageRequest request;
    request.caption = QStringLiteral("警告");
    request.text = QStringLiteral("真的要删除吗?");
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    if (platform::ShowMessage(request) != platform::MessageResult::Yes)
        return 0;

    // One pass over the list: deleting one by one would be quadratic.
    EraseSelectedEntities();
    ClearSelection();
    hotEntity_ = nullptr;
    modified = true;
    return 1;
}

// ---------------------------------------------------------------------------
// Layers

int Tpmtgra::GetLayerState(int number) const
{
    for (const Tgralayer& layer : layers) {
        if (layer.number == number)
            return layer.GetStateCode();
    }
    return LayerEditable;
}

bool Tpmtgra::IsLayerVisible(int number) const
{
    return GetLayerState(number) != LayerHidden;
}

int Tpmtgra::GetEntityLayerState(const CEntity* entity) const
{
    return entity ? GetLayerState(entity->layer) : LayerEditable;
}

void Tpmtgra::AddMissingLayers()
{
    std::unordered_set<std::int32_t> known;
    for (const Tgralayer& layer : layers)
        known.insert(layer.number);
    for (const auto& e : entities_) {
        if (known.insert(e->layer).second)
            layers.push_back(Tgralayer{kStateEditable, e->layer});
    }
}

// ---------------------------------------------------------------------------
// Groups and patterns

std::unique_ptr<CZuhe> Tpmtgra::MakeGroup(TEntitySpan list)
{
    if (list.empty())
        return nullptr;
    if (list.size() == 1 && list[0] && list[0]->GetTypeId() == EtZuhe) {
        if (const auto* group = dynamic_cast<const CZuhe*>(list[0]))
            return std::make_unique<CZuhe>(*group);
    }
    return std::make_unique<CZuhe>(list);
}

CZuhe* Tpmtgra::GroupSelection()
{
    std::unique_ptr<CZuhe> group = MakeGroup(selection_);
    if (!group)
        return nullptr;
    CZuhe* result = group.get();
    AddEntity(std::move(group));
    EraseSelectedEntities();
    ClearSelection();
    hotEntity_ = nullptr;
    AddToSelection(result);
    return result;
}

void Tpmtgra::Ungroup(const CZuhe* group)
{
    if (!group)
        return;
    for (const auto& member : group->members) {
        if (!member)
            continue;
        std::unique_ptr<CEntity> clone = member->Clone();
        CEntity* raw = clone.get();
        AppendOwned(std::move(clone));
        AddToSelection(raw);
    }
}

int Tpmtgra::ExtractBrushPattern(const TKvCusBrush* brush)
{
    if (!brush)
        return 0;
    ClearSelection();
    for (auto& clone : brush->ClonePattern()) {
        if (!clone)
            continue;
        CEntity* raw = clone.get();
        AppendOwned(std::move(clone));
        AddToSelection(raw);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Snapping support

void Tpmtgra::IntersectAllWithLine(const CLine& line, std::vector<TPosition2D>& out) const
{
    for (const auto& e : entities_)
        e->IntersectWithLine(line, out);
}

bool Tpmtgra::SnapIntersection(const CEntity* entity, const TPosition2D& point, const TDrawMode& mode,
                               TPosition2D& out) const
{
    if (!entity)
        return false;
    TPosition2D a;
    TPosition2D b;
    if (!entity->HitSegment(mode, point, PickAperture, a, b))
        return false;
    const CLine line(a, b);
    std::vector<TPosition2D> points;
    IntersectAllWithLine(line, points);
    for (const TPosition2D& p : points) {
        if (TPosition2D::IsNearInPixels(p, mode, point, PickAperture)) {
            out = p;
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------------------
// Copies

std::unique_ptr<Tpmtgra> Tpmtgra::Clone() const
{
    auto copy = std::make_unique<Tpmtgra>();
    copy->CopyFrom(*this);
    return copy;
}

void Tpmtgra::CopyFrom(const Tpmtgra& src)
{
    if (&src == this)
        return;
    modified = src.modified;
    hasFile = src.hasFile;
    pageWidth = src.pageWidth;
    pageHeight = src.pageHeight;
    pageColor = src.pageColor;
    unitText = src.unitText;
    settings = src.settings;
    layers = src.layers;

    ClearSelection();
    hotEntity_ = nullptr;
    hoverCursor_ = THoverCursor::Arrow;
    filePath.clear();
    index_->Invalidate();
    entities_.clear();
    entities_.reserve(src.entities_.size());
    {
        // The copy's entities are made together and mostly freed together.
        platform::TArenaScope arena;
        for (const auto& e : src.entities_)
            entities_.push_back(e->Clone());
    }

    titleBlock = src.titleBlock;
    countersignTable = src.countersignTable;
    // Table assignment keeps the target's type code, but a table read from
    // a file keeps the one it stored: the copy must save the same bytes.
    titleBlock.typeId = src.titleBlock.typeId;
    countersignTable.typeId = src.countersignTable.typeId;
    printDevMode.Assign(src.printDevMode);
    recordSizeHint_ = src.recordSizeHint_;
}
