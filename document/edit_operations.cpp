/*
 * Each edit reads the drawing's selection and changes the entity list through the drawing's own
 * calls. Edits that replace entities walk a copy of the selection, append the new entities during
 * the walk and delete the old ones after it, because the new are built from the old. Edits meant
 * for one entity get it from OnlySelected. CloseSelected also consults a shared table of closers
 * keyed by class code, so a closer takes effect only if RegisterEntityCloser ran earlier.
 */
#include "document/edit_operations.h"

#include <map>
#include <memory>

#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/group.h"
#include "entity/mixed_polyline.h"
#include "entity/polygon.h"
#include "entity/polyline.h"
#include "entity/spline.h"

namespace edit {

namespace {

std::map<int, TEntityCloser>& Closers()
{
    // Built on first use, so a closer registered during another file's static initialisation still
    // finds a live map.
    static std::map<int, TEntityCloser> closers;
    return closers;
}

// The entity as its class when it is exactly that class.
template <class T>
T* AsClass(CEntity* entity, int code)
{
    // Both tests are needed: the cast alone would also accept a class derived from T, and the code
    // alone would not prove the type. Null is accepted, so OnlySelected's result can be passed
    // straight in.
    if (!entity || entity->ClassTypeCode() != code)
        return nullptr;
    return dynamic_cast<T*>(entity);
}

CEntity* OnlySelected(const Tpmtgra& drawing)
{
    return drawing.GetSelectedCount() == 1 ? drawing.Selection().front() : nullptr;
}

}  // namespace

void RegisterEntityCloser(int classTypeCode, TEntityCloser closer)
{
    // An empty closer removes the entry instead of being stored, so CloseSelected can call
    // whatever it finds; calling an empty std::function would throw. A second closer for the same
    // code replaces the first.
    if (closer)
        Closers()[classTypeCode] = std::move(closer);
    else
        Closers().erase(classTypeCode);
}

bool SelectAll(Tpmtgra& drawing)
{
    drawing.ClearSelection();
    for (const auto& e : drawing.Entities())
        drawing.AddToSelection(e.get());
    return drawing.GetSelectedCount() > 0;
}

bool BringSelectedToFront(Tpmtgra& drawing)
{
    CEntity* entity = OnlySelected(drawing);
    if (!entity)
        return false;
    drawing.BringToFront(entity);
    drawing.SetModified(true);
    return true;
}

bool SendSelectedToBack(Tpmtgra& drawing)
{
    CEntity* entity = OnlySelected(drawing);
    if (!entity)
        return false;
    drawing.SendToBack(entity);
    drawing.SetModified(true);
    return true;
}

bool GroupSelected(Tpmtgra& drawing)
{
    return drawing.GroupSelection() != nullptr;
}

bool UngroupSelected(Tpmtgra& drawing)
{
    CEntity* entity = OnlySelected(drawing);
    const CZuhe* group = AsClass<CZuhe>(entity, EtZuhe);
    if (!group)
        return false;
    // `group` and `entity` are the same object, so its members must be cloned out before the
    // delete, and neither pointer may be used afterwards.
    drawing.Ungroup(group);
    drawing.DeleteEntity(entity);
    drawing.SetModified(true);
    return true;
}

bool CombineSelected(Tpmtgra& drawing)
{
    const TEntityList selection = drawing.GetSelection();
    if (selection.empty())
        return false;
    // The whole selection is checked before anything is built: an arc, a spline and a group are
    // refused at the third entity with the drawing untouched.
    for (const CEntity* e : selection) {
        const int code = e->ClassTypeCode();
        if (code != EtArc && code != EtBreakLine && code != EtCurveline && code != EtAllEntity)
            return false;
    }
    auto combined = std::make_unique<CAllEntity>(TEntitySpan(selection.data(), selection.size()));
    // Taken before the move, which leaves `combined` null; the new entity is selected through this
    // pointer at the end.
    CEntity* result = combined.get();
    drawing.AddEntity(std::move(combined));
    // Also drops them from the selection and the hot pointer.
    drawing.DeleteEntities(selection);
    drawing.ClearSelection();
    drawing.AddToSelection(result);
    return true;
}

bool ExplodeSelected(Tpmtgra& drawing)
{
    const TEntityList selection = drawing.GetSelection();
    TEntityList exploded;
    // Ungroup adds the clones to the drawing's selection, not to this copy, so a mixed polyline
    // among them is not exploded in the same call.
    for (CEntity* e : selection) {
        if (const CAllEntity* mixed = AsClass<CAllEntity>(e, EtAllEntity)) {
            drawing.Ungroup(mixed);
            exploded.push_back(e);
        }
    }
    if (exploded.empty())
        return false;
    drawing.DeleteEntities(exploded);
    drawing.SetModified(true);
    return true;
}

bool CloseSelected(Tpmtgra& drawing)
{
    const TEntityList selection = drawing.GetSelection();
    TEntityList replaced;
    bool changed = false;
    for (CEntity* e : selection) {
        const int code = e->ClassTypeCode();
        if (const CBreakLine* polyline = AsClass<CBreakLine>(e, EtBreakLine)) {
            // Two vertices or fewer make no polygon: that polyline stays.
            if (std::unique_ptr<CPolygon> polygon = ToPolygon(*polyline)) {
                drawing.AddEntity(std::move(polygon));
                replaced.push_back(e);
            }
        } else if (CCurveline* spline = AsClass<CCurveline>(e, EtCurveline)) {
            // The old flag is read before it is set, so a spline that was already closed does not
            // count as a change.
            changed = changed || !spline->closed;
            spline->closed = true;
        } else if (CAllEntity* mixed = AsClass<CAllEntity>(e, EtAllEntity)) {
            changed = changed || !mixed->closed;
            mixed->SetClosed(true);
        } else if (const auto closer = Closers().find(code); closer != Closers().end()) {
            // The closer stands left of `||` so that it runs for each such entity; the other way
            // round, the first change would short-circuit the rest and leave them open.
            changed = closer->second(*e) || changed;
        }
    }
    drawing.DeleteEntities(replaced);
    changed = changed || !replaced.empty();
    if (changed)
        drawing.SetModified(true);
    return changed;
}

bool ConvertSelected(Tpmtgra& drawing)
{
    const TEntityList selection = drawing.GetSelection();
    TEntityList replaced;
    // The new entities do not join this copy, so a polyline turned into a spline is not turned
    // back in the same pass.
    for (CEntity* e : selection) {
        if (const CBreakLine* polyline = AsClass<CBreakLine>(e, EtBreakLine)) {
            drawing.AddEntity(ToCurveline(*polyline));
            replaced.push_back(e);
        } else if (const CCurveline* spline = AsClass<CCurveline>(e, EtCurveline)) {
            drawing.AddEntity(spline->ToBreakLine());
            replaced.push_back(e);
        }
    }
    if (replaced.empty())
        return false;
    drawing.DeleteEntities(replaced);
    drawing.SetModified(true);
    return true;
}

}  // namespace edit
