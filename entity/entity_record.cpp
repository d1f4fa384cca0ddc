// The base part of every entity record.
#include <QSysInfo>
#include <QtEndian>

#include "entity/entity.h"
#include "entity/record_marker.h"
#include "platform/binary_file.h"
#include "support/string_records.h"

namespace {

constexpr std::int32_t kCurrentMarker = -2;
constexpr std::int32_t kNarrowNameMarker = -1;
constexpr TMarkerPolicy kMarkers{"CEntity", kCurrentMarker};
// Written as the brush flag; readers test only zero against non-zero.
constexpr std::int32_t kBrushPresent = 1;

// Names up to this many units are read through a stack buffer.
constexpr std::int32_t kShortText = 32;

// A text record into `text`, keeping the present string when the stored
// text equals it. Nearly every record stores its class caption, which the
// constructor has just set, so reading a large drawing allocates no names.
void ReadTextInto(platform::BinaryReader& in, QString& text)
{
    const qint64 start = in.Position();
    const std::int32_t n = in.ReadInt32();
    if (n == 0) {
        text = QString();
        return;
    }
    if (n > 0 && n <= kShortText && in.Remaining() >= 2 * qint64(n) + 2) {
        char16_t units[kShortText + 1];
        in.ReadInto(units, 2 * qint64(n) + 2);
        if constexpr (QSysInfo::ByteOrder != QSysInfo::LittleEndian)
            qFromLittleEndian<quint16>(units, n, units);
        // The stored text ends at its first 0x0000 unit.
        qsizetype length = 0;
        while (length < n && units[length] != 0)
            ++length;
        const QStringView stored(units, length);
        if (stored != QStringView(text))
            text = stored.toString();
        return;
    }
    // Long, negative or cut-short records: the general reader decides.
    in.Seek(start);
    text = support::ReadUString(in);
}

void ReadFields(platform::BinaryReader& in, CEntity& e)
{
    e.typeId = in.ReadInt32();
    e.penColor = in.ReadUInt32();
    e.penStyle = in.ReadInt32();
    e.penWidth = in.ReadInt32();
    e.brushStyle = in.ReadInt32();
    e.brushColor = in.ReadUInt32();
    e.layer = in.ReadInt32();
}

}  // namespace

void CEntity::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(kCurrentMarker);
    support::WriteUString(out, name);
    out.WriteInt32(typeId);
    out.WriteUInt32(penColor);
    out.WriteInt32(penStyle);
    out.WriteInt32(penWidth);
    out.WriteInt32(brushStyle);
    out.WriteUInt32(brushColor);
    out.WriteInt32(layer);
    out.WriteInt32(customBrush ? kBrushPresent : 0);
    if (customBrush)
        customBrush->Save(out);
}

void CEntity::Load(platform::BinaryReader& in)
{
    const std::int32_t marker = ReadRecordMarker(in, kMarkers);
    if (marker == kUnmarkedLayout) {
        LoadOldest(in);
        return;
    }
    if (marker == kNarrowNameMarker)
        name = support::NarrowToRecordText(support::ReadStdString(in));
    else  // -2, and anything below it, which no writer has produced yet, read as -2
        ReadTextInto(in, name);
    ReadFields(in, *this);
    customBrush.reset();
    if (in.ReadInt32() != 0) {
        auto brush = std::make_unique<TKvCusBrush>();
        brush->Load(in);
        customBrush = std::move(brush);
    }
}

void CEntity::LoadOldest(platform::BinaryReader& in)
{
    name = support::NarrowToRecordText(support::ReadStdString(in));
    ReadFields(in, *this);
}
