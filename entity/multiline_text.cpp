#include "entity/multiline_text.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "support/font_records.h"
#include "support/string_records.h"

namespace {

constexpr std::int32_t kMTextMarker = -4;
constexpr TMarkerPolicy kMarkers{"CMText", kMTextMarker};
constexpr int kDefaultFontSize = 12;
// Width and height given to a box dragged without extent.
constexpr double kDegenerateBoxSide = 10.0;

const QString& MTextCaption()
{
    static const QString caption = QStringLiteral("多行文本");
    return caption;
}

const QString& DefaultLine()
{
    static const QString line = QStringLiteral("文本");
    return line;
}

// The lines of the older layouts: int32 count, then narrow texts.
QStringList ReadNarrowLines(platform::BinaryReader& in)
{
    // Each narrow text takes at least its int32 length.
    const qint64 n = in.CheckCount(in.ReadInt32(), 4, support::kMaxListLines, "text lines");
    QStringList result;
    result.reserve(n);
    for (qint64 i = 0; i < n; ++i)
        result.append(support::NarrowToRecordText(support::ReadStdStringValue(in)));
    return result;
}

}  // namespace

static const EntityRegistrar registrar(EtMText, &MakeDefaultEntity<CMText>);

int CMText::ClassTypeCode() const
{
    return EtMText;
}

CMText::CMText() : font(std::make_unique<platform::FontValue>())
{
    CMText::SetDefaults();
}

CMText::CMText(const CRectangle& box, const QStringList& textLines, const platform::FontValue& textFont) : CMText()
{
    lines = textLines;
    *font = textFont;
    SetCorners(box.p1, box.p2, box.p3, box.p4);
    if (::IsEqual(p1, p4)) {
        p4.x = p1.x + kDegenerateBoxSide;
        p2.x = p4.x;
    }
    if (::IsEqual(p1, p3)) {
        p3.y = p1.y - kDegenerateBoxSide;
        p2.y = p3.y;
    }
}

// Member by member: a copy builds no default text, line or font first.
CMText::CMText(const CMText& other)
    : CRectangle(other),
      lines(other.lines),
      font(std::make_unique<platform::FontValue>(*other.font)),
      textFlags(other.textFlags),
      singleLine(other.singleLine),
      verticalMode(other.verticalMode),
      scaleWithDrawing(other.scaleWithDrawing),
      extentDrawingScale_(other.extentDrawingScale_)
{
    typeId = EtMText;
}

CMText::~CMText() = default;

void CMText::CopyFrom(const CMText& other)
{
    if (&other == this)
        return;
    CRectangle::CopyFrom(other);
    lines = other.lines;
    *font = *other.font;
    textFlags = other.textFlags;
    singleLine = other.singleLine;
    scaleWithDrawing = other.scaleWithDrawing;
    verticalMode = other.verticalMode;
    extentDrawingScale_ = other.extentDrawingScale_;
}

CMText& CMText::AssignFrom(const CMText& other)
{
    CopyFrom(other);
    return *this;
}

void CMText::SetAlignment(int alignment)
{
    const int code = (alignment == 0 || alignment == 1 || alignment == 2) ? alignment : 3;
    textFlags = (textFlags & 0xFC) | code;
}

void CMText::SetFlipped(int flipped)
{
    const int code = (flipped == 0 || flipped == 1) ? flipped : 3;
    textFlags = (textFlags & 0xF3) | (code << 2);
}

std::unique_ptr<CEntity> CMText::Clone() const
{
    // An equal copy: a degenerate box stays degenerate.
    auto copy = std::make_unique<CMText>(*this);
    copy->typeId = typeId;
    return copy;
}

bool CMText::IsEqual(const CEntity& other) const
{
    const auto* t = dynamic_cast<const CMText*>(&other);
    return t && CRectangle::IsEqual(other) && lines == t->lines && support::FontsEqual(*font, *t->font) &&
           textFlags == t->textFlags && verticalMode == t->verticalMode && singleLine == t->singleLine &&
           scaleWithDrawing == t->scaleWithDrawing;
}

void CMText::SetDefaults()
{
    CRectangle::SetDefaults();
    typeId = EtMText;
    name = MTextCaption();
    brushStyle = kBrushStyleClear;
    penStyle = kPenStyleNone;
    // Appended, not replacing: a slanted text runs these defaults twice and
    // so carries two default lines, which its oldest record keeps.
    lines.append(DefaultLine());
    *font = platform::FontValue();
    font->SetSize(kDefaultFontSize);
    font->color = platform::kBlack;
    SetAlignment(0);
    SetFlipped(0);
    verticalMode = 0;
    singleLine = false;
    scaleWithDrawing = false;
}

void CMText::SetFont(const platform::FontValue* value)
{
    if (value)
        *font = *value;
}

void CMText::MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind)
{
    double along = FirstSideAngle();
    double across = SecondSideAngle();
    // A side without length stands square to the other one, turned as the
    // text is: Mirror leaves a text turned over exactly when it flips it.
    if (IsFlipped()) {
        if (!(p1.DistanceTo(p3) >= Epsilon))
            across = along + PI / 2;
        else if (!(p1.DistanceTo(p4) >= Epsilon))
            along = across - PI / 2;
    }
    CRectangle::MoveGrip(mode, from, to, kind);
    // The edges move parallel to themselves, so a side dragged through its
    // opposite one only turns a direction round. The text is laid out from
    // p1 along p1 -> p4 and p1 -> p3: naming the corners again keeps it
    // upright and at its place instead of drawing it turned over.
    const auto reversed = [](const TPosition2D& side, double angle) {
        return side.x * std::cos(angle) + side.y * std::sin(angle) < 0.0;
    };
    if (reversed(p4 - p1, along)) {
        std::swap(p1, p4);
        std::swap(p3, p2);
    }
    if (reversed(p3 - p1, across)) {
        std::swap(p1, p3);
        std::swap(p4, p2);
    }
}

void CMText::Mirror(const TPosition2D& axis1, const TPosition2D& axis2)
{
    CRectangle::Mirror(axis1, axis2);
    const double t = LineAngle(p4, p1);
    if (PI / 2 < t && t < 3 * PI / 2) {
        SetFlipped(IsFlipped() ? 0 : 1);
        return;
    }
    std::swap(p1, p4);
    std::swap(p3, p2);
    const int alignment = GetAlignment();
    if (alignment == 0)
        SetAlignment(2);
    else if (alignment == 2)
        SetAlignment(0);
}

void CMText::Scale(const TPosition2D& origin, double fx, double fy)
{
    // A negative factor mirrors the corners but cannot shrink the glyphs.
    const double factor = std::min(std::fabs(fx), std::fabs(fy));
    const double size = std::trunc(font->Size() * factor);
    font->SetSize(size < 1.0 ? 1 : static_cast<int>(std::min(size, 1e6)));
    CRectangle::Scale(origin, fx, fy);
}

void CMText::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kMTextMarker);
    CRectangle::Save(out);
    support::TKvFile::WriteLines(lines, out);
    support::WriteFontRecord(out, *font);
    out.WriteInt32(textFlags);
    out.WriteBool(singleLine);
    out.WriteBool(scaleWithDrawing);
    out.WriteByte(static_cast<std::uint8_t>(verticalMode & 0xFF));
}

void CMText::Load(platform::BinaryReader& in)
{
    const std::int32_t marker = ReadRecordMarker(in, kMarkers);
    if (marker == kUnmarkedLayout) {
        // The oldest record has no marker of its own.
        CRectangle::Load(in);
        lines = QStringList{support::NarrowToRecordText(support::ReadStdStringValue(in))};
        support::ReadFontRecord(in, *font);
        textFlags = in.ReadInt32();
        singleLine = in.ReadBool();
        return;
    }
    CRectangle::Load(in);
    if (marker <= -3)
        lines = support::TKvFile::ReadLines(in);
    else
        lines = ReadNarrowLines(in);
    support::ReadFontRecord(in, *font);
    textFlags = in.ReadInt32();
    singleLine = in.ReadBool();
    if (marker == -1)
        return;
    scaleWithDrawing = in.ReadBool();
    if (marker <= -4)
        verticalMode = (verticalMode & ~0xFF) | in.ReadByte();
}
