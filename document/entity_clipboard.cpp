#include "document/entity_clipboard.h"

#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/entity_list.h"
#include "geometry/draw_mode.h"

namespace {

// MoveGrip's kind that moves the whole entity by to - from.
constexpr int kTranslateKind = 2;

}  // namespace

TEntityClipboard::TEntityClipboard() = default;
TEntityClipboard::~TEntityClipboard() = default;

void TEntityClipboard::Changed() const
{
    if (listener_)
        listener_();
}

bool TEntityClipboard::CopyFrom(const Tpmtgra& drawing)
{
    if (drawing.GetSelectedCount() == 0)
        return false;
    drawing.CopySelection(entities_);
    Changed();
    return true;
}

bool TEntityClipboard::CutFrom(Tpmtgra& drawing)
{
    if (drawing.GetSelectedCount() == 0)
        return false;
    const TEntityList selection = drawing.GetSelection();
    drawing.CopySelection(entities_);
    drawing.DeleteEntities(selection);
    drawing.ClearSelection();
    drawing.SetModified(true);
    Changed();
    return true;
}

TBox2D TEntityClipboard::Extent(double drawingScale) const
{
    TEntityList list;
    list.reserve(entities_.size());
    for (const auto& e : entities_) {
        // Texts of a paper size measure at the scale they will be shown at.
        e->NoteExtentDrawingScale(drawingScale);
        list.push_back(e.get());
    }
    TBox2D box;
    UnionExtent(list, box);
    return box;
}

int TEntityClipboard::PasteInto(Tpmtgra& drawing, const TDrawMode& mode, const TPosition2D& to) const
{
    const TBox2D box = Extent(drawing.settings.ScaleInUse());
    const TPosition2D from((box.minX + box.maxX) / 2.0, (box.minY + box.maxY) / 2.0);
    int added = 0;
    for (const auto& e : entities_) {
        std::unique_ptr<CEntity> clone = e->Clone();
        // Moved before it joins the list, so the drawing files it where it lands.
        clone->MoveGrip(mode, from, to, kTranslateKind);
        drawing.AddEntity(std::move(clone));
        ++added;
    }
    return added;
}

void TEntityClipboard::Clear()
{
    if (entities_.empty())
        return;
    entities_.clear();
    Changed();
}
