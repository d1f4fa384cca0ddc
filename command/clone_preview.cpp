/*
 * Keeps temporary entities drawn in XOR, owning them until they are replaced or erased, and
 * applies a caller's transform to the selected entities or to copies of them. The stored list must
 * match the screen, because Show and Erase both remove the old images by drawing them again. After
 * a repaint Forget therefore has to run before either of them.
 */
#include "command/clone_preview.h"

#include "document/drawing.h"
#include "entity/entity.h"
#include "entity/line.h"
#include "platform/user_messages.h"

TClonePreview::TClonePreview() = default;

TClonePreview::~TClonePreview() = default;

void TClonePreview::Show(TDrawMode view, std::vector<std::unique_ptr<CEntity>> images)
{
    Erase(view);
    view.drawKind = DrawXorHighlight;
    for (const auto& image : images)
        image->Draw(view);
    images_ = std::move(images);
}

void TClonePreview::Erase(TDrawMode view)
{
    view.drawKind = DrawXorHighlight;
    for (const auto& image : images_)
        image->Draw(view);
    images_.clear();
}

std::vector<std::unique_ptr<CEntity>> GuideAndClones(const TPosition2D& a, const TPosition2D& b,
                                                     const TEntityList& entities,
                                                     const std::function<void(CEntity&)>& transform)
{
    std::vector<std::unique_ptr<CEntity>> images;
    // The guide is pushed first, so clones start at index 1 and an empty entity list still gives
    // one image.
    images.push_back(std::make_unique<CLine>(a, b));
    for (const CEntity* e : entities) {
        auto clone = e->Clone();
        transform(*clone);
        images.push_back(std::move(clone));
    }
    return images;
}

bool AskDeleteOriginals()
{
    platform::MessageRequest request;
    request.caption = QStringLiteral("警告");
    request.text = QStringLiteral("是否删除原对象?");
    request.icon = platform::MessageIcon::Question;
    request.buttons = platform::MessageButtons::YesNo;
    return platform::ShowMessage(request) == platform::MessageResult::Yes;
}

void TransformSelection(Tpmtgra& drawing, const std::function<void(CEntity&)>& transform)
{
    if (drawing.Selection().empty())
        return;
    // Asked once, before the loop, so one answer covers the whole selection.
    const bool replace = AskDeleteOriginals();
    // A copy of the list: appended copies must not join the walk.
    const TEntityList selection = drawing.GetSelection();
    for (CEntity* e : selection) {
        if (replace) {
            transform(*e);
            continue;
        }
        auto copy = e->Clone();
        transform(*copy);
        // The original stays untouched on this path; the drawing takes ownership of the copy.
        drawing.AddEntity(std::move(copy));
    }
    drawing.SetModified(true);
}
