/*
 * Checks and formats the numbers of the property fields, and moves values between entities and the
 * plain structs the dialog works with. Geometry goes through one shared static table keyed by type
 * code: each entry pairs the row labels with a read and a write function, which cast the entity to
 * its class and do nothing when it is another one. Field text should pass CheckFieldText before
 * FieldValue converts it, because FieldValue reports no failure.
 */
#include "app/property_model.h"

#include <cmath>
#include <map>

#include "entity/arc.h"
#include "entity/circle.h"
#include "entity/custom_brush.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/mixed_polyline.h"
#include "entity/multiline_text.h"
#include "entity/rectangle.h"
#include "entity/slanted_text.h"
#include "entity/spline.h"
#include "geometry/plane_routines.h"
#include "support/number_text.h"

namespace app {

QString CheckFieldText(const QString& text, TFieldRule rule)
{
    const QString number = QStringLiteral("请输入数字!");
    switch (rule) {
    case TFieldRule::Integer:
        return support::IsIntegerText(text) ? QString() : number;
    case TFieldRule::Count:
        return support::IsIntegerText(text) ? QString() : QStringLiteral("请输入整型数字!");
    case TFieldRule::PenWidth: {
        bool ok = false;
        const int width = support::TextToInt(text, &ok);
        // Both ends are allowed: 1 and 100 pass, 0 and 101 are refused. Text that does not convert
        // is refused through ok, whatever width then holds.
        return ok && width >= kMinPenWidth && width <= kMaxPenWidth ? QString()
                                                                    : QStringLiteral("请输入整型数字!");
    }
    case TFieldRule::Number:
        return support::IsFloatText(text) ? QString() : number;
    case TFieldRule::Positive:
        // Zero is refused too: "0" passes as a number but fails the comparison, and gets the same
        // message as text that is no number.
        return support::IsFloatText(text) && support::TextToFloat(text) > 0 ? QString() : number;
    }
    // Reached only by a value outside the enumeration, which is refused rather than let through.
    return number;
}

double FieldValue(const QString& text)
{
    return support::TextToFloat(text);
}

bool HaveSameTypeCode(const TEntityList& entities)
{
    // An empty list or a null first entry has no class to compare with, so the answer is false. A
    // null further on gives false as well.
    if (entities.empty() || !entities.front())
        return false;
    const int code = entities.front()->ClassTypeCode();
    for (const CEntity* entity : entities)
        if (!entity || entity->ClassTypeCode() != code)
            return false;
    return true;
}

QString FixedNumberText(double value)
{
    if (!std::isfinite(value))
        return support::FloatToUString(value);
    // From a million up two decimals would exceed six digits, so the text turns to exponent form:
    // 1234567 gives "1.23457e+06".
    if (std::fabs(value) >= 1e6)
        return QString::number(value, 'g', 6);
    // Six significant digits first, then two decimals.
    const double rounded = QString::number(value, 'g', 6).toDouble();
    // The rounding before this shows in larger values: 1234.567 becomes 1234.57, while 123456.7
    // becomes 123457 and reads "123457.00".
    QString text = QString::number(rounded, 'f', 2);
    // A small negative such as -0.001 rounds to "-0.00"; the sign is dropped so that it reads as
    // zero.
    if (text == QLatin1String("-0.00"))
        text = QStringLiteral("0.00");
    return text;
}

QString PlainNumberText(double value)
{
    // Fifteen digits hide binary noise: 0.1 + 0.2 shows as "0.3". Values from 1e15 up appear in
    // exponent form.
    return QString::number(value, 'g', 15);
}

void ResizeAlongSides(CRectangle& rectangle, double length, double width)
{
    // The corner and both angles are read before SetCorners changes them. With p1 at (0,0), sides
    // along x and y, length 10 and width 4, p4 is (10,0), p3 is (0,4) and p2, opposite p1, is
    // (10,4). Building p2 from p3 along the first side keeps opposite sides parallel, also on a
    // rotated or skewed shape.
    const TPosition2D p1 = rectangle.Corner1();
    const double a = rectangle.FirstSideAngle();
    const double b = rectangle.SecondSideAngle();
    const TPosition2D p4 = PolarPoint(p1, length, a);
    const TPosition2D p3 = PolarPoint(p1, width, b);
    const TPosition2D p2 = PolarPoint(p3, length, a);
    rectangle.SetCorners(p1, p2, p3, p4);
}

void ApplyCommonEdits(const TEntityList& entities, const TCommonEdits& edits)
{
    for (CEntity* entity : entities) {
        if (!entity)
            continue;
        if (edits.penWidth)
            entity->SetPenWidth(*edits.penWidth);
        if (edits.penColor)
            entity->SetPenColor(*edits.penColor);
        if (edits.penStyle)
            entity->SetPenStyle(*edits.penStyle);
        // A customBrush given without a brushStyle is ignored.
        if (edits.brushStyle) {
            entity->SetBrushStyle(*edits.brushStyle);
            entity->SetCustomBrush(edits.customBrush);
        }
        if (edits.brushColor)
            entity->SetBrushColor(*edits.brushColor);
        if (edits.layer)
            entity->SetLayer(*edits.layer);
    }
    // The size counts null entries too, so one entity listed beside a null keeps its name.
    if (entities.size() == 1 && entities.front() && edits.name)
        entities.front()->SetName(*edits.name);
}

namespace {

// Serves the types whose entities are a CRectangle. The flag picks how a new size is written:
// through the width and height setters, or by moving the corners along the present sides.
TGeneralRows CornerRows(const QString& lengthLabel, const QString& widthLabel, bool resizeAlongSides)
{
    TGeneralRows rows;
    rows.lengthLabel = lengthLabel;
    rows.widthLabel = widthLabel;
    rows.read = [](const CEntity& entity) {
        TGeometryValues values;
        if (auto* r = dynamic_cast<const CRectangle*>(&entity)) {
            values.length = r->Width();
            values.width = r->Height();
        }
        return values;
    };
    rows.write = [resizeAlongSides](CEntity& entity, const TGeometryEdits& edits) {
        auto* r = dynamic_cast<CRectangle*>(&entity);
        if (!r)
            return;
        if (resizeAlongSides) {
            // All corners are set in one call, so a size the user left alone is filled in from the
            // entity's present one.
            if (edits.length || edits.width)
                ResizeAlongSides(*r, edits.length.value_or(r->Width()), edits.width.value_or(r->Height()));
            return;
        }
        if (edits.length)
            r->SetWidth(*edits.length);
        if (edits.width)
            r->SetHeight(*edits.width);
    };
    return rows;
}

// The radius travels in the length value, so it uses the first row and that row's default check
// for a number above 0; the radius field of the structs stays unused here.
TGeneralRows RadiusRows()
{
    TGeneralRows rows;
    rows.lengthLabel = QStringLiteral("半径：");
    rows.read = [](const CEntity& entity) {
        TGeometryValues values;
        if (auto* c = dynamic_cast<const CCircle*>(&entity))
            values.length = c->GetRadius();
        else if (auto* a = dynamic_cast<const CArc*>(&entity))
            values.length = a->GetRadius();
        return values;
    };
    rows.write = [](CEntity& entity, const TGeometryEdits& edits) {
        if (!edits.length)
            return;
        if (auto* c = dynamic_cast<CCircle*>(&entity))
            c->radius = *edits.length;
        else if (auto* a = dynamic_cast<CArc*>(&entity))
            a->SetRadiusKeepChord(*edits.length);  // refuses below half the chord, with its own message
    };
    return rows;
}

// Only the closed label is set, so the length, width and radius rows stay hidden.
TGeneralRows ClosedRows()
{
    TGeneralRows rows;
    rows.closedLabel = QStringLiteral("闭合");
    rows.read = [](const CEntity& entity) {
        TGeometryValues values;
        if (auto* s = dynamic_cast<const CCurveline*>(&entity))
            values.closed = s->closed;
        else if (auto* m = dynamic_cast<const CAllEntity*>(&entity))
            values.closed = m->closed;
        return values;
    };
    rows.write = [](CEntity& entity, const TGeometryEdits& edits) {
        if (!edits.closed)
            return;
        if (auto* s = dynamic_cast<CCurveline*>(&entity))
            s->closed = *edits.closed;
        else if (auto* m = dynamic_cast<CAllEntity*>(&entity))
            m->SetClosed(*edits.closed);
    };
    return rows;
}

std::map<int, TGeneralRows>& RowsByType()
{
    // Built on the first call, so a registration made while other files' statics are being
    // initialised still finds the built-in rows and can replace them.
    static std::map<int, TGeneralRows> table = [] {
        std::map<int, TGeneralRows> rows;
        rows[EtRectangle] = CornerRows(QStringLiteral("宽："), QStringLiteral("高："), false);
        rows[EtCircle] = RadiusRows();
        for (int code : {EtArc, EtChord, EtPie})
            rows[code] = RadiusRows();
        // CornerRows casts to CRectangle, so an entity under these codes that does not derive from
        // it reads as zeros and is not written.
        for (int code : {EtEllipse, EtRoudRect, EtGraphic, EtPicture})
            rows[code] = CornerRows(QStringLiteral("长："), QStringLiteral("宽："), true);
        rows[EtCurveline] = ClosedRows();
        rows[EtAllEntity] = ClosedRows();
        return rows;
    }();
    return table;
}

}  // namespace

// Assigns over an existing entry in place: pointers from FindGeneralRows stay valid and show the
// new rows.
void RegisterGeneralRows(int typeCode, TGeneralRows rows)
{
    RowsByType()[typeCode] = std::move(rows);
}

const TGeneralRows* FindGeneralRows(int typeCode)
{
    auto& table = RowsByType();
    // Looked up with find, because the index operator would add an entry with empty read and write
    // functions for an unknown code.
    auto it = table.find(typeCode);
    return it == table.end() ? nullptr : &it->second;
}

std::optional<TTextValues> ReadTextValues(const CEntity& entity)
{
    auto* text = dynamic_cast<const CMText*>(&entity);
    if (!text)
        return std::nullopt;
    TTextValues values;
    if (auto* slanted = dynamic_cast<const CRText*>(&entity)) {
        values.slanted = true;
        // ApplyTextEdits joins with the same line break, so "a\nb" goes out as two lines and comes
        // back unchanged. An empty text gives one empty line.
        values.lines = slanted->GetText().split(QLatin1Char('\n'));
    } else {
        values.lines = text->GetLines();
    }
    values.alignment = text->GetAlignment();
    values.singleLine = text->singleLine;
    values.scaleWithDrawing = text->scaleWithDrawing;
    // Without a font on the entity, values.font keeps its default value.
    if (text->GetFont())
        values.font = *text->GetFont();
    return values;
}

void ApplyTextEdits(CEntity& entity, const TTextEdits& edits)
{
    auto* text = dynamic_cast<CMText*>(&entity);
    if (!text)
        return;
    if (edits.lines) {
        // The slanted text is also a CMText, so it has to be tested for first or its lines would
        // go through SetLines.
        if (auto* slanted = dynamic_cast<CRText*>(&entity))
            slanted->SetText(edits.lines->join(QLatin1Char('\n')));
        else
            text->SetLines(*edits.lines);
    }
    if (edits.alignment)
        text->SetAlignment(*edits.alignment);
    if (edits.singleLine)
        text->singleLine = *edits.singleLine;
    if (edits.font)
        text->SetFont(&*edits.font);
    if (edits.scaleWithDrawing)
        text->scaleWithDrawing = *edits.scaleWithDrawing;
}

}  // namespace app
