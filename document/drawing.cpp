#include "document/drawing.h"

#include <algorithm>
#include <cmath>

#include "entity/custom_brush.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/group.h"
#include "entity/line.h"
#include "platform/user_messages.h"

namespace {

const QString kStateEditable = QStringLiteral("可编辑");
const QString kStateDisplayOnly = QStringLiteral("只显示");
const QString kStateHidden = QStringLiteral("隐藏");

template <typename T>
bool ClampField(T& value, T low, T high)
{
    const T clamped = std::clamp(value, low, high);
    if (clamped == value)
        return false;
    value = clamped;
    return true;
}

bool SanitizeSpacing(double& value, double fallback)
{
    if (!std::isfinite(value)) {
        value = fallback;
        return true;
    }
    return ClampField(value, TDrawingSettings::kMinGrid, TDrawingSettings::kMaxGrid);
}

}  // namespace

// ---------------------------------------------------------------------------
// TDrawingSettings

bool TDrawingSettings::Sanitize()
{
    bool changed = false;
    // The negated test also catches NaN.
    if (!(drawingScale > 0.0) || !std::isfinite(drawingScale)) {
        drawingScale = 1.0;
        changed = true;
    }
    changed |= SanitizeSpacing(gridX, 10.0);
    changed |= SanitizeSpacing(gridY, 10.0);
    for (std::int32_t* margin : {&marginTop, &marginLeft, &marginBottom, &marginRight})
        changed |= ClampField(*margin, std::int32_t{0}, kMaxMargin);
    changed |= ClampField(frameWidth, std::int32_t{0}, kMaxFrameWidth);
    return changed;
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

Tpmtgra::Tpmtgra()
{
    ResetDefaults();
}

Tpmtgra::~Tpmtgra()
{
    // Pointers first, so nothing dangles while the entities go.
    selection_.clear();
    selectedSet_.clear();
    hotEntity_ = nullptr;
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
    entities_.push_back(std::move(entity));
}

void Tpmtgra::AddEntity(std::unique_ptr<CEntity> entity)
{
    if (!entity)
        return;
    AppendOwned(std::move(entity));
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
    entities_.erase(it);
}

void Tpmtgra::BringToFront(CEntity* entity)
{
    const auto it = std::find_if(entities_.begin(), entities_.end(),
                                 [entity](const std::unique_ptr<CEntity>& e) { return e.get() == entity; });
    if (entity && it != entities_.end())
        std::rotate(it, it + 1, entities_.end());
}

void Tpmtgra::SendToBack(CEntity* entity)
{
    const auto it = std::find_if(entities_.begin(), entities_.end(),
                                 [entity](const std::unique_ptr<CEntity>& e) { return e.get() == entity; });
    if (entity && it != entities_.end())
        std::rotate(entities_.begin(), it, it + 1);
}

// ---------------------------------------------------------------------------
// Selection

void Tpmtgra::ClearSelection()
{
    selection_.clear();
    selectedSet_.clear();
}

bool Tpmtgra::IsSelected(const CEntity* entity) const
{
    return entity && selectedSet_.contains(entity);
}

bool Tpmtgra::AddToSelection(CEntity* entity)
{
    if (!entity || !selectedSet_.insert(entity).second)
        return false;
    selection_.push_back(entity);
    return true;
}

TEntityList Tpmtgra::EntitiesNear(const TBox2D&) const
{
    TEntityList out;
    out.reserve(entities_.size());
    for (const auto& e : entities_)
        out.push_back(e.get());
    return out;
}

void Tpmtgra::RefreshIndex() {}

CEntity* Tpmtgra::FindEntityAt(const TDrawMode& mode, const TPosition2D& point) const
{
    for (const auto& e : entities_) {
        if (e->HitTest(mode, point, PickAperture) && GetEntityLayerState(e.get()) == LayerEditable)
            return e.get();
    }
    return nullptr;
}

void Tpmtgra::UpdateHoverCursor(const TDrawMode& mode, TPosition2D& point)
{
    if (entities_.empty()) {
        hoverCursor_ = THoverCursor::Arrow;
        hotEntity_ = nullptr;
        return;
    }

    // Selected entities win, a grip at once; a selected entity that has
    // since gone to a locked or hidden layer is not picked either.
    CEntity* found = nullptr;
    TPosition2D grip;
    for (CEntity* e : selection_) {
        if (!e->HitTest(mode, point, PickAperture) || GetEntityLayerState(e) != LayerEditable)
            continue;
        found = e;
        if (e->HitGrip(mode, point, grip, PickAperture))
            break;
    }
    if (!found)
        found = FindEntityAt(mode, point);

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
    bool added = false;
    for (const auto& e : entities_) {
        if (GetEntityLayerState(e.get()) == LayerEditable && e->IsInsideRect(box))
            added |= AddToSelection(e.get());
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
    std::erase_if(entities_, [this](const std::unique_ptr<CEntity>& e) { return selectedSet_.contains(e.get()); });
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
    std::erase_if(entities_, [this](const std::unique_ptr<CEntity>& e) { return selectedSet_.contains(e.get()); });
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
    entities_.clear();
    entities_.reserve(src.entities_.size());
    for (const auto& e : src.entities_)
        entities_.push_back(e->Clone());

    titleBlock = src.titleBlock;
    countersignTable = src.countersignTable;
    // Table assignment keeps the target's type code, but a table read from
    // a file keeps the one it stored: the copy must save the same bytes.
    titleBlock.typeId = src.titleBlock.typeId;
    countersignTable.typeId = src.countersignTable.typeId;
    printDevMode.Assign(src.printDevMode);
}
