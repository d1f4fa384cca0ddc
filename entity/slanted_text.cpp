/*
 * Measures, draws, hit-tests and stores one line of text that starts at p1 and runs towards p4.
 * The inherited ViewTextWidth and ViewTextHeight give the sizes, SizedBox turns them into a
 * rectangle, and the highlight, box frame, hit test and extent work on that rectangle instead of
 * the stored corners. DrawMeasured notes the mode's drawing scale, and GetExtent later measures on
 * the screen canvas at the noted scale. Measuring and drawing take the text from GetText, while
 * copying and saving take the raw member.
 */
#include "entity/slanted_text.h"

#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "geometry/plane_routines.h"
#include "platform/binary_file.h"
#include "support/font_records.h"
#include "support/string_records.h"

namespace {

constexpr std::int32_t kRTextMarker = -2;
constexpr std::int32_t kNarrowTextMarker = -1;
constexpr TMarkerPolicy kMarkers{"CRText", kRTextMarker};

const QString& RTextCaption()
{
    static const QString caption = QStringLiteral("斜文本");
    return caption;
}

const QString& Blank()
{
    static const QString blank = QStringLiteral(" ");
    return blank;
}

}  // namespace

static const EntityRegistrar registrar(EtRText, &MakeDefaultEntity<CRText>);

int CRText::ClassTypeCode() const
{
    return EtRText;
}

CRText::CRText()
{
    CRText::SetDefaults();
    p1 = TPosition2D();
    p4 = TPosition2D();
}

CRText::CRText(const CRText& other) : CMText(other), text(other.text)
{
    // The code is set here whatever other carries; Clone puts the source's code back afterwards.
    typeId = EtRText;
}

CRText::CRText(const TPosition2D& c1, const TPosition2D& c2, const TPosition2D& c3, const TPosition2D& c4,
               const QString& value, const platform::FontValue& textFont)
{
    // Has to run before SetText: it fills text with the caption and would overwrite the value
    // passed in.
    CRText::SetDefaults();
    SetText(value);
    *font = textFont;
    SetCorners(c1, c2, c3, c4);
}

CRText::CRText(const CRectangle& box, const QString& value, const platform::FontValue& textFont)
    : CRText(box.p1, box.p2, box.p3, box.p4, value, textFont)
{
}

CRText::~CRText() = default;

QString CRText::GetText() const
{
    return text.isEmpty() ? Blank() : text;
}

void CRText::SetText(const QString& value)
{
    text = value.isEmpty() ? Blank() : value;
}

double CRText::TextWidth(const TDrawMode& mode) const
{
    return ViewTextWidth(mode, GetText());
}

double CRText::TextHeight(const TDrawMode& mode) const
{
    return ViewTextHeight(mode, GetText());
}

CRectangle CRText::TextBox(const TDrawMode& mode, const QString& value) const
{
    // Without a canvas both sizes are 0 and the box collapses onto p1.
    return SizedBox(mode, ViewTextWidth(mode, value), ViewTextHeight(mode, value));
}

CRectangle CRText::SizedBox(const TDrawMode& mode, double viewWidth, double viewHeight) const
{
    const double s = mode.scale;
    const double a = LineAngle(p1, p4);
    const double w = viewWidth * s;
    const double h = viewHeight * s;
    // The negative distance along a + PI / 2 goes to the right of the baseline. With p1 (0,0), p4
    // (10,0), w = 30 and h = 5, q3 is (0,-5), q4 is (30,0) and q2 is (30,-5); p4's own distance
    // from p1 has no effect.
    const TPosition2D q3 = PolarPoint(p1, -h, a + PI / 2);
    const TPosition2D q4 = PolarPoint(p1, w, a);
    const TPosition2D q2 = PolarPoint(q3, w, a);
    return CRectangle(p1, q2, q3, q4);
}

void CRText::DrawTextAt(const TDrawMode& mode, const TPosition2D& point, double angle) const
{
    // This overload measures the line height itself; DrawMeasured passes a height already known.
    DrawTextLine(mode, GetText(), point, angle);
}

void CRText::CopyFrom(const CRText& other)
{
    CMText::CopyFrom(other);
    // As stored: an empty text read from a record stays empty in a copy, so
    // the copy saves the same bytes.
    text = other.text;
}

std::unique_ptr<CEntity> CRText::Clone() const
{
    auto copy = std::make_unique<CRText>(*this);
    copy->typeId = typeId;
    return copy;
}

bool CRText::IsEqual(const CEntity& other) const
{
    const auto* t = dynamic_cast<const CRText*>(&other);
    // Compared through GetText, so a text stored empty equals a single blank.
    return t && CMText::IsEqual(other) && GetText() == t->GetText();
}

void CRText::SetDefaults()
{
    CMText::SetDefaults();
    typeId = EtRText;
    name = RTextCaption();
    text = RTextCaption();
}

void CRText::Draw(TDrawMode mode) const
{
    if (!mode.GetCanvas())
        return;
    const QString value = GetText();
    // Measured once: the box and the drawn line take the same height.
    const double height = ViewTextHeight(mode, value);
    DrawMeasured(mode, ViewTextWidth(mode, value), height);
}

void CRText::DrawMeasured(const TDrawMode& mode, double viewWidth, double viewHeight) const
{
    if (!mode.GetCanvas())
        return;
    // Keeps the scale for ScreenMode, so that a later GetExtent lays out paper-sized text as it
    // was last drawn. A scale that is zero, negative or not finite is ignored.
    NoteDrawingScale(mode);
    const CRectangle box = SizedBox(mode, viewWidth, viewHeight);
    if (mode.drawKind == DrawXorHighlight) {
        box.CRectangle::Draw(mode);
        return;
    }
    // Alignment and flip state play no part: the text starts at p1.
    DrawTextLine(mode, GetText(), box.p1, LineAngle(box.p1, box.p4), viewHeight);
}

void CRText::DrawGrips(TDrawMode mode) const
{
    CRectangle::DrawGrips(std::move(mode));
}

void CRText::DrawBoxFrame(const TDrawMode& mode) const
{
    if (!mode.GetCanvas())
        return;
    TextBox(mode, GetText()).CRectangle::DrawBoxFrame(mode);
}

bool CRText::HitTest(const TDrawMode& mode, const TPosition2D& point, double aperture) const
{
    // TextMayReach is the cheap rejection before the text is measured. It answers true when it
    // cannot tell, so the box test below still decides.
    if (!mode.GetCanvas() || !TextMayReach(mode, point, aperture))
        return false;
    return TextBox(mode, GetText()).CRectangle::HitTest(mode, point, aperture);
}

bool CRText::IsInsideRect(TBox2D box) const
{
    TBox2D extent;
    GetExtent(extent);
    return TPosition2D::IsInsideBox(TPosition2D(extent.minX, extent.minY), box) &&
           TPosition2D::IsInsideBox(TPosition2D(extent.maxX, extent.maxY), box);
}

void CRText::GetExtent(TBox2D& box) const
{
    TextBox(ScreenMode(), GetText()).CRectangle::GetExtent(box);
}

void CRText::Save(platform::BinaryWriter& out) const
{
    // Load expects this order: marker, multi-line record, text.
    out.WriteInt32(kRTextMarker);
    CMText::Save(out);
    support::WriteUString(out, text);
}

void CRText::Load(platform::BinaryReader& in)
{
    const std::int32_t marker = ReadRecordMarker(in, kMarkers);
    if (marker == kUnmarkedLayout) {
        // The oldest record: the text fields after the rectangle record.
        CRectangle::Load(in);
        // Assigned directly, not through SetText, so an empty text stays empty and is saved that
        // way again.
        text = support::NarrowToRecordText(support::ReadStdStringValue(in));
        support::ReadFontRecord(in, *font);
        textFlags = in.ReadInt32();
        singleLine = in.ReadBool();
        return;
    }
    CMText::Load(in);
    // Marked records differ just in how the text itself is encoded.
    if (marker == kNarrowTextMarker)
        text = support::NarrowToRecordText(support::ReadStdStringValue(in));
    else
        text = support::ReadUString(in);
}
