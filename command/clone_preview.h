// XOR images of transformed clones (and a guide line) that a tool keeps on
// the front buffer while the pointer moves: drawing the same clones once
// more erases them, so nothing is left behind whatever the pointer did.
#pragma once

#include <memory>
#include <vector>

#include "geometry/draw_mode.h"

class CEntity;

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
