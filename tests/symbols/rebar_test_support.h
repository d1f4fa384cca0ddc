// Shared by the tests of the rebar symbols: pieces written as short texts
// with three decimals, so tables of expected geometry read like the
// drawings they describe.
#pragma once

#include <QRegularExpression>
#include <QString>

#include <cmath>
#include <string>
#include <vector>

#include "entity/arc.h"
#include "entity/circle.h"
#include "entity/line.h"
#include "entity/polyline.h"
#include "geometry/plane_routines.h"
#include "entity/rectangle.h"
#include "symbols/entities/rebar_pieces.h"

namespace rebartest {

inline std::string Num(double v)
{
    double r = std::round(v * 1000.0) / 1000.0;
    if (r == 0)
        r = 0;  // no "-0"
    return QString::number(r, 'f', 3).remove(QRegularExpression(QStringLiteral("\\.?0+$"))).toStdString();
}

inline std::string Pt(const TPosition2D& p)
{
    return "(" + Num(p.x) + "," + Num(p.y) + ")";
}

// "line (a)-(b)", "arc (s)>(e)~(m)", "circle (c) r", "rect (p1)(p2)(p3)(p4)",
// "polyline (a)(b)...".
inline std::string Describe(const CEntity& e)
{
    if (const auto* arc = dynamic_cast<const CArc*>(&e))
        return "arc " + Pt(arc->start) + ">" + Pt(arc->end) + "~" + Pt(arc->onArc);
    if (const auto* circle = dynamic_cast<const CCircle*>(&e))
        return "circle " + Pt(circle->centre) + " " + Num(circle->radius);
    if (const auto* rect = dynamic_cast<const CRectangle*>(&e))
        return "rect " + Pt(rect->p1) + Pt(rect->p2) + Pt(rect->p3) + Pt(rect->p4);
    if (const auto* polyline = dynamic_cast<const CBreakLine*>(&e)) {
        std::string s = "polyline ";
        for (const TPosition2D& v : polyline->vertices)
            s += Pt(v);
        return s;
    }
    if (const auto* line = dynamic_cast<const CLine*>(&e))
        return "line " + Pt(line->start) + "-" + Pt(line->end);
    return "?";
}

inline std::vector<std::string> Describe(const TRebarPieces& pieces)
{
    std::vector<std::string> out;
    for (const auto& piece : pieces)
        out.push_back(Describe(*piece));
    return out;
}

}  // namespace rebartest
