// The drawing file: writer of the current layout, reader of every layout.
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <utility>

#include "document/drawing.h"
#include "document/spatial_index.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"
#include "platform/text_codec.h"
#include "support/string_records.h"

using support::ReadAnsiString;
using support::ReadUString;
using support::WriteAnsiString;
using support::WriteUString;

namespace {

// ReadFileRecord truncates this number and takes 3.0 or more as the current layout, so a file
// written here comes back through that branch.
constexpr double kFileVersion = 3.0;
constexpr std::int32_t kFileSubVersion = 0;
// The ten 32-bit integers, four doubles and two flag bytes take 40 + 32 + 2 = 74 bytes. The
// reserved and padding arrays must supply the other 22.
constexpr qint64 kSettingsBlockSize = 96;
// A layer record is at least its number and an empty state text.
constexpr qint64 kMinLayerBytes = 8;
constexpr qint64 kMaxLayerCount = 1 << 20;

// Field order and widths are the file format and must match ReadSettings step for step. The
// members go out one at a time, so the block does not depend on how the compiler lays out the
// struct.
void WriteSettings(platform::BinaryWriter& out, const TDrawingSettings& s)
{
    const qint64 start = out.Position();
    out.WriteInt32(s.paperCode);
    out.WriteInt32(s.orientation);
    out.WriteBytes(s.reserved1.data(), qint64(s.reserved1.size()));
    out.WriteDouble(s.drawingScale);
    out.WriteDouble(s.reservedValue);
    out.WriteByte(s.gridShown);
    out.WriteBytes(s.padding1.data(), qint64(s.padding1.size()));
    out.WriteDouble(s.gridX);
    out.WriteDouble(s.gridY);
    out.WriteInt32(s.gridColor);
    out.WriteInt32(s.gridPenStyle);
    out.WriteByte(s.frameShown);
    out.WriteBytes(s.padding2.data(), qint64(s.padding2.size()));
    out.WriteInt32(s.frameWidth);
    out.WriteInt32(s.marginTop);
    out.WriteInt32(s.marginLeft);
    out.WriteInt32(s.marginBottom);
    out.WriteInt32(s.marginRight);
    out.WriteInt32(s.frameColor);
    out.WriteBytes(s.reserved2.data(), qint64(s.reserved2.size()));
    // Q_ASSERT is compiled out of release builds, so a wrong block size shows up here only in
    // debug builds.
    Q_ASSERT(out.Position() - start == kSettingsBlockSize);
}

// Every byte is kept, padding included: odd values are bounded where they
// are used (TDrawingSettings), so a load then save gives the block back.
TDrawingSettings ReadSettings(platform::BinaryReader& in)
{
    // The whole block is checked once, before the first field is taken.
    if (in.Remaining() < kSettingsBlockSize)
        in.Fail("short read: settings block");
    TDrawingSettings s;
    s.paperCode = in.ReadInt32();
    s.orientation = in.ReadInt32();
    in.ReadInto(s.reserved1.data(), qint64(s.reserved1.size()));
    s.drawingScale = in.ReadDouble();
    s.reservedValue = in.ReadDouble();
    s.gridShown = in.ReadByte();
    in.ReadInto(s.padding1.data(), qint64(s.padding1.size()));
    s.gridX = in.ReadDouble();
    s.gridY = in.ReadDouble();
    s.gridColor = in.ReadInt32();
    s.gridPenStyle = in.ReadInt32();
    s.frameShown = in.ReadByte();
    in.ReadInto(s.padding2.data(), qint64(s.padding2.size()));
    s.frameWidth = in.ReadInt32();
    s.marginTop = in.ReadInt32();
    s.marginLeft = in.ReadInt32();
    s.marginBottom = in.ReadInt32();
    s.marginRight = in.ReadInt32();
    s.frameColor = in.ReadInt32();
    in.ReadInto(s.reserved2.data(), qint64(s.reserved2.size()));
    return s;
}

// Damaged page sides would make the sheet and grid loops run for hours.
double BoundPageSide(double side, double fallback)
{
    // The negated test also catches NaN.
    if (!(side > 0.0) || !std::isfinite(side))
        return fallback;
    return std::min(side, Tpmtgra::kMaxPageSide);
}

// Width comes first in the file. The two reads are separate statements, which fixes their order,
// and a bad side falls back without affecting the other.
void ReadPageSize(platform::BinaryReader& in, double& width, double& height)
{
    width = BoundPageSide(in.ReadDouble(), Tpmtgra::kDefaultPageWidth);
    height = BoundPageSide(in.ReadDouble(), Tpmtgra::kDefaultPageHeight);
}

}  // namespace

void Tgralayer::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(number);
    // Layer states stay in code page 936 even in the current layout, unlike the unit text, so one
    // Load serves old and new files.
    WriteAnsiString(out, platform::ToCodePage936(state));
}

void Tgralayer::Load(platform::BinaryReader& in)
{
    number = in.ReadInt32();
    state = platform::FromCodePage936(ReadAnsiString(in));
}

void Tpmtgra::WriteFileRecord(platform::BinaryWriter& out) const
{
    const qint64 start = out.Position();
    // The last known record size, plus an eighth and 4096 bytes, leaves room for growth: a hint of
    // 80000 reserves 94096 bytes past the start. With no earlier read or write the hint is not
    // used.
    if (recordSizeHint_ > 0)
        out.Reserve(start + recordSizeHint_ + recordSizeHint_ / 8 + 4096);
    WriteFileHead(out);
    out.WriteInt32(std::int32_t(entities_.size()));
    for (const auto& entity : entities_)
        WriteEntityWithType(out, *entity);
    WriteFileTail(out);
    recordSizeHint_ = out.Position() - start;
}

void Tpmtgra::WriteFileHead(platform::BinaryWriter& out) const
{
    // The version leads the record because the reader picks the layout by it before reading
    // anything else.
    out.WriteDouble(kFileVersion);
    out.WriteInt32(kFileSubVersion);
    out.WriteDouble(pageWidth);
    out.WriteDouble(pageHeight);
    out.WriteInt32(std::int32_t(pageColor));
    WriteUString(out, unitText);
    WriteSettings(out, settings);
    out.WriteInt32(std::int32_t(layers.size()));
    for (const Tgralayer& layer : layers)
        layer.Save(out);
}

void Tpmtgra::WriteFileTail(platform::BinaryWriter& out) const
{
    titleBlock.Save(out);
    countersignTable.Save(out);
    SavePrintDevMode(printDevMode, out);
}

// Layers and entities are appended to what is already there, so this expects an empty drawing;
// LoadFromFile passes a new one.
void Tpmtgra::ReadFileRecord(platform::BinaryReader& in)
{
    recordSizeHint_ = in.Remaining();
    const double version = in.ReadDouble();
    // A NaN would fail each version comparison below and be read as an old layout, so it is
    // stopped here.
    if (!std::isfinite(version))
        in.Fail("drawing file version");
    const bool current = std::trunc(version) >= 3.0;

    auto readLayers = [&] {
        const qint64 count = in.CheckCount(in.ReadInt32(), kMinLayerBytes, kMaxLayerCount, "layer count");
        layers.reserve(std::size_t(count));
        for (qint64 i = 0; i < count; ++i) {
            Tgralayer layer;
            layer.Load(in);
            layers.push_back(std::move(layer));
        }
    };
    // The index refers to entities by their position in entities_, so it is dropped before the
    // list changes.
    index_->Invalidate();
    auto readEntities = [&] {
        const qint64 count = CheckEntityCount(in, in.ReadInt32(), "entity count");
        entities_.reserve(std::size_t(count));
        for (qint64 i = 0; i < count; ++i)
            entities_.push_back(ReadEntityWithType(in));
    };

    if (current) {
        // The sub-version only has to be non-negative; its value is not kept.
        if (in.ReadInt32() < 0)
            in.Fail("drawing file sub-version");
        ReadPageSize(in, pageWidth, pageHeight);
        pageColor = platform::TColor(in.ReadInt32());
        unitText = ReadUString(in);
        settings = ReadSettings(in);
        readLayers();
        readEntities();
        titleBlock.Load(in);
        countersignTable.Load(in);
        LoadPrintDevMode(printDevMode, in);
        return;
    }

    // Older layouts have no sub-version: the page size follows the version directly, and the unit
    // text is in code page 936.
    ReadPageSize(in, pageWidth, pageHeight);
    pageColor = platform::TColor(in.ReadInt32());
    unitText = platform::FromCodePage936(ReadAnsiString(in));
    settings = ReadSettings(in);
    // Older files have no page settings record: the block decides.
    printDevMode.Set(settings.paperCode, settings.orientation, QString());
    // The optional parts depend on the version: 1.1 has neither layers nor tables, 1.5 has layers
    // only, 2.0 has both. Without layer records, drawing treats entities as editable.
    if (version >= 1.2)
        readLayers();
    readEntities();
    if (version > 1.9) {
        titleBlock.Load(in);
        countersignTable.Load(in);
    }
}

// Path and flags change only after the write succeeds, so a failed save leaves the drawing marked
// as it was.
bool Tpmtgra::SaveToFile(const QString& path)
{
    if (!platform::WriteFileAtomically(path, [this](platform::BinaryWriter& out) { WriteFileRecord(out); }))
        return false;
    filePath = path;
    hasFile = true;
    modified = false;
    return true;
}

// Returns 0 when the drawing has no file yet, 1 when written and -1 when the write failed.
int Tpmtgra::Save(const QString& path)
{
    if (!hasFile)
        return 0;
    return SaveToFile(path) ? 1 : -1;
}

bool Tpmtgra::SaveAs(const QString& path)
{
    return SaveToFile(path);
}

// A missing file gives 0 but still takes over the path, leaving hasFile and the contents alone. A
// completed load gives 1.
int Tpmtgra::LoadFromFile(const QString& path)
{
    if (!QFileInfo::exists(path)) {
        filePath = path;
        return 0;
    }
    platform::BinaryReader in = platform::BinaryReader::FromFile(path);
    // The file is read into a separate drawing, so an exception while reading leaves this one
    // untouched.
    Tpmtgra fresh;
    fresh.ReadFileRecord(in);
    TakeFileContents(fresh);
    filePath = path;
    hasFile = true;
    modified = false;
    return 1;
}

void Tpmtgra::TakeFileContents(Tpmtgra& src)
{
    // The selection and the hot entity point into entities_, so they are cleared before the move
    // below destroys the old entities.
    ClearSelection();
    hotEntity_ = nullptr;
    hoverCursor_ = THoverCursor::Arrow;
    pageWidth = src.pageWidth;
    pageHeight = src.pageHeight;
    pageColor = src.pageColor;
    unitText = std::move(src.unitText);
    settings = src.settings;
    layers = std::move(src.layers);
    // The index itself is not moved. Both sides are invalidated because both entity lists change.
    index_->Invalidate();
    src.index_->Invalidate();
    entities_ = std::move(src.entities_);
    titleBlock = std::move(src.titleBlock);
    countersignTable = std::move(src.countersignTable);
    printDevMode = std::move(src.printDevMode);
    recordSizeHint_ = src.recordSizeHint_;
}
