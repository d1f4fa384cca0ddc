// Shared pieces of the editing-tool tests: adding entities, the drawing's
// saved bytes, and the no-trace check of a tool's XOR images.
#pragma once

#include <QByteArray>

#include <memory>
#include <vector>

#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "platform/binary_file.h"
#include "platform/front_buffer.h"
#include "tool_harness.h"

namespace edittest {

template <class T, class... Args>
T* Add(Tpmtgra& drawing, Args&&... args)
{
    auto entity = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = entity.get();
    drawing.AddEntity(std::move(entity));
    return raw;
}

inline QByteArray SavedBytes(const Tpmtgra& drawing)
{
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    return out.Buffer();
}

inline bool Near(const TPosition2D& a, const TPosition2D& b, double tolerance = 1e-6)
{
    return a.DistanceTo(b) <= tolerance;
}

// The front buffer with the given images XOR-drawn once more equals the
// back buffer: the screen holds exactly those images and nothing else.
inline bool OnlyImagesOnScreen(toolharness::ToolHarness& h, const std::vector<std::unique_ptr<CEntity>>& images)
{
    platform::FrontBuffer copy(h.FrontImage().width(), h.FrontImage().height());
    copy.CopyFrom(h.FrontImage());
    TDrawMode view = h.View();
    view.canvas = &copy.GetCanvas();
    for (const auto& image : images)
        image->Draw(view);
    return toolharness::SameImage(copy.Image(), h.BackBuffer());
}

inline bool ScreenClean(toolharness::ToolHarness& h)
{
    return toolharness::SameImage(h.FrontImage(), h.BackBuffer());
}

}  // namespace edittest
