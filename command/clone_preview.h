// XOR images of transformed clones (and a guide line) that a tool keeps on
// the front buffer while the pointer moves: drawing the same clones once
// more erases them, so nothing is left behind whatever the pointer did.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "entity/entity_list.h"
#include "geometry/draw_mode.h"
#include "geometry/position.h"

class CEntity;
class Tpmtgra;

class TClonePreview {
public:
    TClonePreview();
    ~TClonePreview();
    TClonePreview(const TClonePreview&) = delete;
    TClonePreview& operator=(const TClonePreview&) = delete;

    // Erases what is on screen, then XOR-draws the given entities.
    void Show(TDrawMode view, std::vector<std::unique_ptr<CEntity>> images);
    // XOR-draws what is on screen once more and forgets it.
    void Erase(TDrawMode view);
    // A repaint wiped the screen: nothing is left to erase.
    void Forget() { images_.clear(); }
    bool Drawn() const { return !images_.empty(); }
    const std::vector<std::unique_ptr<CEntity>>& Images() const { return images_; }

private:
    std::vector<std::unique_ptr<CEntity>> images_;
};

// A guide line from a to b, then a transformed clone of each entity.
std::vector<std::unique_ptr<CEntity>> GuideAndClones(const TPosition2D& a, const TPosition2D& b,
                                                     const TEntityList& entities,
                                                     const std::function<void(CEntity&)>& transform);

// "是否删除原对象?" (caption "警告", Yes and No): true on Yes.
bool AskDeleteOriginals();

// Asks AskDeleteOriginals: Yes transforms the selected entities, No appends
// transformed copies. An empty selection is neither asked nor changed.
void TransformSelection(Tpmtgra& drawing, const std::function<void(CEntity&)>& transform);
