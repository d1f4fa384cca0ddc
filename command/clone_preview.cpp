#include "command/clone_preview.h"

#include "entity/entity.h"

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
