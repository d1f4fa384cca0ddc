// The extent of an entity remembered with the inputs it was computed from,
// for classes whose extent is costly (arcs: a circle through three points;
// texts: a layout measured in the font). Tools and dialogs write entity
// fields directly, so the inputs are compared on every use instead of
// trusting a change flag: a changed entity simply misses the memo.
#pragma once

#include <memory>
#include <optional>

#include "geometry/box.h"

template <class Inputs>
class TExtentMemo {
public:
    TExtentMemo() = default;
    // Copies start empty: a copy is usually about to be changed, and undo
    // copies should not carry memos.
    TExtentMemo(const TExtentMemo&) {}
    TExtentMemo& operator=(const TExtentMemo&)
    {
        entry_.reset();
        return *this;
    }

    // The remembered extent (empty inside: the entity has none) when the
    // inputs are exactly those it was computed from; null otherwise.
    const std::optional<TBox2D>* Find(const Inputs& inputs) const
    {
        return entry_ && entry_->inputs == inputs ? &entry_->box : nullptr;
    }
    void Store(Inputs inputs, const std::optional<TBox2D>& box) const
    {
        if (!entry_)
            entry_ = std::make_unique<Entry>();
        entry_->inputs = std::move(inputs);
        entry_->box = box;
    }

private:
    struct Entry {
        Inputs inputs;
        std::optional<TBox2D> box;
    };
    mutable std::unique_ptr<Entry> entry_;
};

// Exact comparison of points: tolerance-equal points may still give a
// different extent.
struct TExactPoints3 {
    double v[6] = {};
    bool operator==(const TExactPoints3&) const = default;
};
