// One-step edits of a drawing's selection and entity list, without a tool:
// select all, drawing order, ungrouping, composing pieces into a mixed
// polyline and back, closing and converting polylines. The main window's
// editing commands run them on the active drawing; each reports whether it
// changed anything and silently does nothing when its condition fails.
//
// Entities are told apart by their class (ClassTypeCode and the class
// itself), never by the type field a record carried, so a damaged record
// can never pass for a class it is not.
#pragma once

#include <functional>

class CEntity;
class Tpmtgra;

namespace edit {

// Clears the selection, then selects every entity in list order, whatever
// its layer. True when anything is selected.
bool SelectAll(Tpmtgra& drawing);

// Exactly one selected entity goes to the end of the list (drawn last), or
// to its start. False for any other selection count.
bool BringSelectedToFront(Tpmtgra& drawing);
bool SendSelectedToBack(Tpmtgra& drawing);

// Groups the selection into one selected group. False without a selection.
bool GroupSelected(Tpmtgra& drawing);

// Exactly one selected group: clones of its members are appended and
// selected, the group leaves the drawing.
bool UngroupSelected(Tpmtgra& drawing);

// When every selected entity is an arc, polyline, spline or mixed
// polyline: one new mixed polyline of their clones, in selection order,
// takes their place at the end of the list and becomes the only selection.
// False (nothing changed) without a selection or with any other entity.
bool CombineSelected(Tpmtgra& drawing);

// Every selected mixed polyline, in selection order, is replaced by clones
// of its members appended to the list and to the selection. True when any
// was replaced.
bool ExplodeSelected(Tpmtgra& drawing);

// Closes the selected entities: a polyline of three or more vertices is
// replaced by a new polygon of its vertices and attributes, appended and not
// selected; a spline and a mixed polyline are closed in place, as are the
// classes registered below. True when anything changed.
bool CloseSelected(Tpmtgra& drawing);

// Selected polylines become splines and splines polylines, through the
// same vertices with the same attributes: the new entities are appended in
// selection order and the old ones leave the drawing. True when any did.
bool ConvertSelected(Tpmtgra& drawing);

// How CloseSelected closes an entity of a class that keeps a closed flag
// (the parallel line); false when the entity was already closed.
using TEntityCloser = std::function<bool(CEntity&)>;
void RegisterEntityCloser(int classTypeCode, TEntityCloser closer);

}  // namespace edit
