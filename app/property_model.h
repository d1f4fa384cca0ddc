// What the property dialog does apart from its widgets: the checks of its
// numeric fields, the per-type geometry rows of the general sheet, the text
// fields, and writing back only what the user changed.
//
// Every write takes "edits": a field the user did not touch is absent and
// each entity keeps its own value. With several entities selected, writing
// the first one's shown values into all of them would lose the others'
// colours, layers and sizes; with one entity, writing back a value shown
// rounded ("5.00" for 5.004) would change it.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

#include "entity/entity_list.h"
#include "platform/colour.h"
#include "platform/font_value.h"

class CEntity;
class CRectangle;
class TKvCusBrush;

namespace app {

// How a numeric field is checked when it is to be written.
enum class TFieldRule {
    Integer,   // a 32-bit whole number
    Count,     // a 32-bit whole number, refused as a whole number is
    PenWidth,  // a whole number from kMinPenWidth to kMaxPenWidth
    Number,    // any number
    Positive,  // a number above 0 (lengths, widths, heights, radii)
};

inline constexpr int kMinPenWidth = 1;
inline constexpr int kMaxPenWidth = 100;

// Empty when the text passes; else the refusal: "请输入整型数字!" for the pen
// width and a count, "请输入数字!" for the others.
QString CheckFieldText(const QString& text, TFieldRule rule);
// The value of a text that passed CheckFieldText.
double FieldValue(const QString& text);

// Every entity is of the first one's class (one entity always is). The
// class's code, not the record's typeId field, which a damaged file may set
// to another class's code: rows and tabs read the class's own members.
bool HaveSameTypeCode(const TEntityList& entities);

// Two decimals, six significant digits at most ("5.00", "1234.57").
QString FixedNumberText(double value);
// Up to 15 significant digits; whole values without decimals.
QString PlainNumberText(double value);

// Corner p1 and both side directions stay; p1 -> p4 becomes `length` long
// and p1 -> p3 `width` long.
void ResizeAlongSides(CRectangle& rectangle, double length, double width);

// The general fields the user changed.
struct TCommonEdits {
    std::optional<int> penWidth;
    std::optional<platform::TColor> penColor;
    std::optional<int> penStyle;
    // The fill style and the custom pattern are one choice: a chosen style
    // with no pattern clears the entities' patterns.
    std::optional<int> brushStyle;
    const TKvCusBrush* customBrush = nullptr;  // lent; used with brushStyle
    std::optional<platform::TColor> brushColor;
    std::optional<int> layer;
    std::optional<QString> name;  // written only when one entity is listed
};

// In list order, through the entities' setters (a group passes them on).
void ApplyCommonEdits(const TEntityList& entities, const TCommonEdits& edits);

// The geometry rows of the general sheet.
struct TGeometryValues {
    double length = 0;
    double width = 0;
    double radius = 0;
    bool closed = false;
    bool cap1 = false;
    bool cap2 = false;
};

struct TGeometryEdits {
    std::optional<double> length;
    std::optional<double> width;
    std::optional<double> radius;
    std::optional<bool> closed;
    std::optional<bool> cap1;
    std::optional<bool> cap2;
};

// The rows one type code shows: an empty label hides its row.
struct TGeneralRows {
    QString lengthLabel;
    QString widthLabel;
    QString radiusLabel;
    QString closedLabel;
    bool caps = false;
    // How the length row is checked; the others are lengths above 0. The
    // parallel line's spacing may be 0 (its centre line alone) or negative.
    TFieldRule lengthRule = TFieldRule::Positive;
    // How the third row is checked: a tube size may be 0 (the plain centre
    // line) or negative.
    TFieldRule radiusRule = TFieldRule::Positive;
    std::function<TGeometryValues(const CEntity&)> read;
    // Writes the edited values; absent ones keep the entity's own.
    std::function<void(CEntity&, const TGeometryEdits&)> write;
};

// The built-in rows of the general entities are there from the start;
// symbol types add theirs. A later registration replaces an earlier one.
void RegisterGeneralRows(int typeCode, TGeneralRows rows);
// Null for a code without rows.
const TGeneralRows* FindGeneralRows(int typeCode);

// The text tab (multi-line text, slanted text and whatever derives from
// the multi-line text).
struct TTextValues {
    QStringList lines;  // the slanted text: its one text
    int alignment = 0;
    bool singleLine = false;
    bool scaleWithDrawing = false;
    platform::FontValue font;
    bool slanted = false;  // alignment and single-line are not offered
};

struct TTextEdits {
    std::optional<QStringList> lines;  // the slanted text takes them joined by line breaks
    std::optional<int> alignment;
    std::optional<bool> singleLine;
    std::optional<bool> scaleWithDrawing;
    std::optional<platform::FontValue> font;
};

// Null for an entity that is no text.
std::optional<TTextValues> ReadTextValues(const CEntity& entity);
void ApplyTextEdits(CEntity& entity, const TTextEdits& edits);

}  // namespace app
