// The application's own clipboard of entities: owned clones, independent of
// every drawing, so that its content outlives the window it came from and
// pastes into any other. Copy and cut replace the content; paste clones it
// and leaves it as it is.
#pragma once

#include <deque>
#include <functional>
#include <memory>

#include "geometry/box.h"
#include "geometry/position.h"

class CEntity;
class TDrawMode;
class Tpmtgra;

class TEntityClipboard {
public:
    using Entities = std::deque<std::unique_ptr<CEntity>>;
    using ChangeListener = std::function<void()>;

    TEntityClipboard();
    ~TEntityClipboard();
    TEntityClipboard(const TEntityClipboard&) = delete;
    TEntityClipboard& operator=(const TEntityClipboard&) = delete;

    const Entities& Content() const { return entities_; }
    bool IsEmpty() const { return entities_.empty(); }
    int Count() const { return int(entities_.size()); }

    // Called after every change of the content (what enables pasting
    // follows it).
    void SetChangeListener(ChangeListener listener) { listener_ = std::move(listener); }

    // Clones of the drawing's selection, in selection order, replace the
    // content; an empty selection leaves it alone. True when replaced.
    bool CopyFrom(const Tpmtgra& drawing);
    // As CopyFrom, then the selected entities leave the drawing and the
    // selection is empty. False, and nothing changes, without a selection.
    bool CutFrom(Tpmtgra& drawing);
    // Appends a clone of every entity, in order, to the drawing, moved by
    // the step that takes the centre of the content's box (seen at the
    // drawing's scale) onto `to`. The clones are not selected. The number
    // appended.
    int PasteInto(Tpmtgra& drawing, const TDrawMode& mode, const TPosition2D& to) const;
    // The union of the entities' extents at the drawing scale; all zeros
    // when empty.
    TBox2D Extent(double drawingScale) const;
    void Clear();

private:
    void Changed() const;

    Entities entities_;
    ChangeListener listener_;
};
