// The join tool: the select tool with another release. Pressing on an end
// vertex of one polyline and releasing on an end vertex of another of the
// same kind makes the second take over the first's vertices; the first is
// deleted.
#pragma once

#include "command/move.h"

class CLinkbreakline : public CMove {
public:
    CLinkbreakline();
    ~CLinkbreakline() override;

    std::int32_t GetId() const override { return CmdLinkbreakline; }
    int LButtonUp(TDrawMode& view, Tpmtgra* drawing, int modifier, TPosition2D& point) override;

    // Classes that join: polyline, double line, Bezier chain, lettered line,
    // wall line.
    static bool IsJoinable(const CEntity& entity);
    // Which ends meet: the target's first (0, 1) or last (2, 3) vertex at
    // targetEnd, the source's first (0, 2) or last (1, 3) at sourceEnd; a
    // later match wins; -1 for none.
    static int JoinCase(const CEntity& target, const TPosition2D& targetEnd, const CEntity& source,
                        const TPosition2D& sourceEnd);

private:
    // Joins the source at pressPoint into the target at currentPoint; true
    // when it did.
    bool Join(TDrawMode& view, Tpmtgra& drawing);
};
