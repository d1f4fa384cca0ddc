/*
 * Supplies the mirror step to the shared axis tool: PreviewImages mirrors clones for the moving
 * picture, and Apply hands the same operation to TransformSelection.
 */
#include "command/mirror.h"

#include "command/shell_globals.h"
#include "document/drawing.h"
#include "entity/entity.h"

namespace {

// One remembered paint count for every mirror-tool object.
TPaintWatch& MirrorPaintWatch()
{
    static TPaintWatch watch;
    return watch;
}

}  // namespace

CMirror::CMirror()
{
    clickCount = 0;
    idleCursor = 0;
}

CMirror::~CMirror() = default;

std::vector<std::unique_ptr<CEntity>> CMirror::PreviewImages(const Tpmtgra& drawing, const TPosition2D& end) const
{
    return GuideAndClones(pressPoint, end, drawing.Selection(),
                          [&](CEntity& e) { e.Mirror(pressPoint, end); });
}

TPaintWatch& CMirror::PaintWatch()
{
    return MirrorPaintWatch();
}

void CMirror::Apply(Tpmtgra& drawing)
{
    // Same axis as the preview, with currentPoint as its second end, so that point must be set
    // before this runs.
    TransformSelection(drawing, [this](CEntity& e) { e.Mirror(pressPoint, currentPoint); });
}
