/*
 * Runs fuzz inputs through the program's readers, writers, renderers and exporters, and aborts the
 * process when a property does not hold. Many entries share one path: read the input, return 1
 * when the reader refuses it, write what was read, read that back and compare the two writings. A
 * ReadError on the raw input is an ordinary answer, while one on bytes the program itself wrote
 * ends in Broken. The drawing entries look at no pixels and only need the code to get through.
 * g_exactRoundTrip is shared by the whole process and tightens some of the checks.
 * EnsureFuzzApplication has to run before entries that paint text, because Qt's fonts need an
 * application object.
 */
#include "fuzz_entries.h"

#include <QApplication>
#include <QByteArray>
#include <QDir>
#include <QImage>
#include <QRectF>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>

#include <cmath>
#include <numbers>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "document/drawing.h"
#include "document/library_thumbnails.h"
#include "document/symbol_library.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/entity_list.h"
#include "entity/graphic_block.h"
#include "entity/group.h"
#include "entity/line.h"
#include "geometry/draw_mode.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/device_independent_bitmap.h"
#include "platform/image_files.h"
#include "platform/jet_database.h"
#include "platform/jpeg_codec.h"
#include "platform/metafile.h"
#include "platform/metafile_canvas.h"
#include "platform/metafile_player.h"
#include "platform/metafile_writers.h"
#include "platform/read_error.h"
#include "platform/user_messages.h"
#include "support/component_stream.h"
#include "support/ini_file.h"
#include "support/string_records.h"

namespace fuzzing {

// Does not return. Callers rely on that: after a failed check they go on to use a pointer or a
// reloaded object as if the check had held.
void Broken(const char* target, const char* what)
{
    std::fprintf(stderr, "fuzz target %s: %s\n", target, what);
    // abort need not flush the stdio streams, so the message is pushed out before it.
    std::fflush(stderr);
    std::abort();
}

namespace {


QByteArray Bytes(const std::uint8_t* data, std::size_t size)
{
    // A deep copy: readers may keep the bytes beyond the call.
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Off by default, because an input from elsewhere may be read and then saved in another form. Turn
// it on through SetExpectExactRoundTrip only for inputs that the current writers made.
bool g_exactRoundTrip = false;

// An input our own writers made saves back to its very bytes.
void CheckExactRoundTrip(const QByteArray& saved, const std::uint8_t* data, std::size_t size, const char* target)
{
    if (g_exactRoundTrip && saved != Bytes(data, size))
        Broken(target, "an input of our own writers saves back other bytes");
}

// Bitmaps beyond this many pixels are legal but make each run slow; the
// fuzzers skip the raster steps for them.
constexpr double kMaxRasterPixels = double(1 << 21);

// ---------------------------------------------------------------------------
// Drawing file

QByteArray SaveDrawing(const Tpmtgra& drawing)
{
    platform::BinaryWriter out;
    drawing.WriteFileRecord(out);
    return out.TakeBuffer();
}

// A file we wrote must read back, and saving what was read must give the
// same bytes again.
void CheckDrawingRoundTrip(const Tpmtgra& drawing, const char* target)
{
    // The first save is the reference, not the input. An input A may save as B with other bytes,
    // but B must then read back and save as B again.
    const QByteArray saved = SaveDrawing(drawing);
    Tpmtgra again;
    try {
        platform::BinaryReader in(saved);
        // Only ReadError is caught. Another exception type passes through to the caller and is not
        // turned into a message here.
        again.ReadFileRecord(in);
    } catch (const platform::ReadError& error) {
        std::fprintf(stderr, "reload: %s\n", error.what());
        Broken(target, "a saved drawing does not read back");
    }
    if (SaveDrawing(again) != saved)
        Broken(target, "saving a reloaded drawing changed its bytes");
    // Finds a saved field that Clone leaves out. A field that never reaches the file is not
    // covered by this comparison.
    if (SaveDrawing(*drawing.Clone()) != saved)
        Broken(target, "a clone of the drawing saves other bytes");
}

// On false the drawing may already hold part of the file, so callers must drop it and not go on
// with it.
bool LoadDrawing(const std::uint8_t* data, std::size_t size, Tpmtgra& drawing)
{
    try {
        platform::BinaryReader in(Bytes(data, size));
        drawing.ReadFileRecord(in);
        return true;
    } catch (const platform::ReadError&) {
        return false;
    }
}

// ---------------------------------------------------------------------------
// Entity records

QByteArray SaveEntity(const CEntity& entity)
{
    // The type travels with the record, since ReadEntityWithType gets nothing but the bytes to
    // choose the class from.
    platform::BinaryWriter out;
    WriteEntityWithType(out, entity);
    return out.TakeBuffer();
}

// Null means the record was refused. Bytes left over behind a record are not looked at here; with
// the exact check on they show up as a difference between input and save.
std::unique_ptr<CEntity> LoadEntity(const std::uint8_t* data, std::size_t size)
{
    try {
        platform::BinaryReader in(Bytes(data, size));
        return ReadEntityWithType(in);
    } catch (const platform::ReadError&) {
        return nullptr;
    }
}

// The pointer into bytes is needed only during the call, as the other overload reads from its own
// deep copy.
std::unique_ptr<CEntity> LoadEntity(const QByteArray& bytes)
{
    return LoadEntity(reinterpret_cast<const std::uint8_t*>(bytes.constData()), std::size_t(bytes.size()));
}

void CheckEntityRoundTrip(const CEntity& entity, const char* target)
{
    const QByteArray saved = SaveEntity(entity);
    // Declared outside the try so the comparison can use it. The catch ends in Broken, so past it
    // the pointer has been assigned.
    std::unique_ptr<CEntity> again;
    try {
        platform::BinaryReader in(saved);
        again = ReadEntityWithType(in);
    } catch (const platform::ReadError& error) {
        std::fprintf(stderr, "reload: %s\n", error.what());
        Broken(target, "a saved entity record does not read back");
    }
    if (SaveEntity(*again) != saved)
        Broken(target, "saving a reloaded entity changed its bytes");
    if (SaveEntity(*entity.Clone()) != saved)
        Broken(target, "a clone of the entity saves other bytes");
}

// ---------------------------------------------------------------------------
// String records

struct StringItem {
    // Tells which field counts: 0 and 3 use text, 1 uses narrow, 2 uses lines. The fields not used
    // stay empty.
    int kind = 0;
    QString text;
    QByteArray narrow;
    QStringList lines;
};

// Reads tagged items until the bytes run out. One bad item throws and the items before it are lost
// with the local vector, so the caller gets the whole list or none. An empty input is a valid
// empty list.
std::vector<StringItem> ReadStringItems(const QByteArray& bytes)
{
    std::vector<StringItem> items;
    platform::BinaryReader in(bytes);
    while (!in.AtEnd()) {
        StringItem item;
        // Folds any byte into the four forms, so 7 reads as form 3. WriteStringItems stores the
        // folded value, one reason why the written bytes can differ from the input.
        item.kind = in.ReadByte() % 4;
        switch (item.kind) {
        case 0:
            item.text = support::ReadUString(in);
            break;
        case 1:
            item.narrow = support::ReadStdString(in);
            break;
        case 2:
            item.lines = support::TKvFile::ReadLines(in);
            break;
        default:
            item.text = support::ReadStreamString(in);
            break;
        }
        items.push_back(std::move(item));
    }
    return items;
}

// Has to mirror the switch in ReadStringItems: a form added or renumbered in one of them must
// change in the other, or the second read takes the bytes for another form.
QByteArray WriteStringItems(const std::vector<StringItem>& items)
{
    platform::BinaryWriter out;
    for (const StringItem& item : items) {
        out.WriteByte(std::uint8_t(item.kind));
        switch (item.kind) {
        case 0:
            support::WriteUString(out, item.text);
            break;
        case 1:
            support::WriteStdStringValue(out, item.narrow);
            break;
        case 2:
            support::TKvFile::WriteLines(item.lines, out);
            break;
        default:
            // Form 3 has no writer of its own here. Its text is narrowed and stored as the same
            // record as form 1, so ReadStreamString must accept that layout. Characters may change
            // in this first narrowing, but the second writing has to match it.
            support::WriteStdStringValue(out, support::UStringToStdString(item.text));
            break;
        }
    }
    return out.TakeBuffer();
}

// ---------------------------------------------------------------------------
// Metafiles

void CheckMetafileReads(const QByteArray& bytes, const char* what)
{
    // Empty bytes count as nothing written, so they pass without a check.
    if (bytes.isEmpty())
        return;
    try {
        (void)platform::Metafile::FromBytes(bytes);
    } catch (const platform::ReadError& error) {
        std::fprintf(stderr, "%s: %s\n", what, error.what());
        Broken("metafile", "a metafile we wrote does not read back");
    }
}

// ---------------------------------------------------------------------------
// Entity drawing

void DrawEntityEverywhere(const CEntity& entity)
{
    // One canvas serves all 35 passes, five zooms by seven kinds, and is not cleared between them,
    // as no pixel is compared.
    platform::ImageCanvas canvas(48, 48);
    // Document pixels per device pixel: 1:1 paper, far out, and zooms in
    // that put ordinary sizes far beyond any screen.
    const double zooms[] = {96 / 25.4, 50.0, 1e-3, 1e-7, 1e7};
    const int kinds[] = {DrawNormal, DrawOutline, DrawDashed, DrawXorHighlight, DrawErase, DrawXorAqua, 9};
    for (double zoom : zooms) {
        for (int kind : kinds) {
            TDrawMode mode;
            mode.Init(&canvas, kind, zoom, 1.0, 24, 24, 0, 0);
            // The same 1.0 goes to Init as the drawing scale. It is noted before drawing and
            // before GetExtent, so both work from one scale.
            entity.NoteExtentDrawingScale(1.0);
            entity.Draw(mode);
            entity.DrawGrips(mode);
            // The box frame, the extent and the hits are exercised once per zoom instead of once
            // per kind.
            if (kind == DrawNormal) {
                entity.DrawBoxFrame(mode);
                TBox2D extent;
                entity.GetExtent(extent);
                TPosition2D grip;
                (void)entity.HitTest(mode, TPosition2D(0, 0), 4);
                (void)entity.HitGrip(mode, TPosition2D(0, 0), grip, 4);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Whole drawings on screen and in files

QString ExportDir()
{
    // Made on the first call and removed when the process exits normally. After an abort the
    // folder stays behind, with the last exports still in it. Later inputs overwrite files of the
    // same name.
    static QTemporaryDir dir;
    return dir.path();
}

// Takes the drawing by plain reference because it adds the entities to the selection and leaves
// them there. A caller should not expect the drawing to be unchanged afterwards.
void RenderDrawing(Tpmtgra& drawing)
{
    constexpr int kWidth = 160, kHeight = 120;
    platform::ImageCanvas canvas(kWidth, kHeight);
    const double ds = drawing.settings.drawingScale;
    // Device pixels of the sheet at 1:1: the fitted view, 1:1 and deep in.
    const double fit = std::max(drawing.pageWidth / kWidth, drawing.pageHeight / kHeight) * 96 / 25.4;
    // The larger page-to-canvas ratio wins, so the whole page fits. A page of 420 by 297 gives 420
    // / 160 = 2.625 and 297 / 120 = 2.475, and the fitted zoom is 2.625 * 96 / 25.4, about 9.92.
    const double zooms[] = {fit, 96 / 25.4, 1e-4};
    for (double zoom : zooms) {
        // The page, the frame and the tables are laid out in paper units, so this mode has a
        // drawing scale of 1.0.
        TDrawMode sheet;
        sheet.Init(&canvas, DrawNormal, zoom, 1.0, kWidth / 2, kHeight / 2, 0, 0);
        drawing.DrawPage(sheet);
        drawing.DrawFrameAndTables(sheet);
        TDrawMode view;
        // The entities are in document units, so the same view needs the zoom times the drawing
        // scale. At a scale of 100 the 1:1 view goes from about 3.78 to about 378.
        view.Init(&canvas, DrawNormal, zoom * ds, ds, kWidth / 2, kHeight / 2, 0, 0);
        drawing.Draw(view, true);
    }

    // Must come before the selection bitmap below, which is skipped while the selection is empty.
    for (const auto& entity : drawing.Entities())
        drawing.AddToSelection(entity.get());
    TDrawMode view;
    view.Init(&canvas, DrawOutline, 96 / 25.4 * ds, ds, kWidth / 2, kHeight / 2, 0, 0);
    drawing.Draw(view, false);

    (void)drawing.RenderPreviewBitmap(60, 40);

    // The selection bitmap is as large as the selection's paper size.
    if (!drawing.Selection().empty()) {
        // Noted on the selected entities before their extents are joined, the same order as in
        // DrawEntityEverywhere.
        for (const CEntity* e : drawing.Selection())
            e->NoteExtentDrawingScale(ds);
        TBox2D extent;
        UnionExtent(TEntitySpan(drawing.Selection().data(), drawing.Selection().size()), extent);
        // Dividing by the drawing scale gives the size on paper, then come pixels and a margin of
        // 8. A width of 10000 at a scale of 100 is 100 mm on paper, about 378 + 8 = 386 pixels.
        const double w = std::abs(extent.maxX - extent.minX) / ds * 96 / 25.4 + 8;
        const double h = std::abs(extent.maxY - extent.minY) / ds * 96 / 25.4 + 8;
        // Coordinates from a damaged file can be huge, infinite or not a number, so the size is
        // tested before a bitmap is asked for. The limit of 2097152 pixels is a square of about
        // 1448 a side.
        if (std::isfinite(w) && std::isfinite(h) && w * h <= kMaxRasterPixels)
            (void)drawing.SelectionBitmap();
    }

    const QString dir = ExportDir();
    for (const char* name : {"export.wmf", "export.emf"}) {
        const QString path = dir + QLatin1Char('/') + QLatin1String(name);
        // A refused export is accepted here, because the sheet comes from the input and can have
        // any size. Only a file reported as written is read back.
        if (drawing.ExportPicture(path) == TExportResult::Written) {
            try {
                (void)platform::Metafile::FromFile(path);
            } catch (const platform::ReadError& error) {
                std::fprintf(stderr, "%s: %s\n", name, error.what());
                Broken("drawing_render", "an exported metafile does not read back");
            }
        }
    }
    // The page decides the size of the raster exports. A page of 420 by 297 has about 1587 by 1123
    // pixels, some 1.78 million, and is exported; one of 841 by 594 has over 7 million and is
    // skipped.
    const double pagePixels = drawing.pageWidth * 96 / 25.4 * drawing.pageHeight * 96 / 25.4;
    if (std::isfinite(pagePixels) && pagePixels <= kMaxRasterPixels) {
        for (const char* name : {"export.bmp", "export.jpg"})
            (void)drawing.ExportPicture(dir + QLatin1Char('/') + QLatin1String(name));
    }
}

// ---------------------------------------------------------------------------
// Library files, metafile export, entity classes at every zoom

// Reads fixed-size fields from the front of an input; past the end they
// are zero, so every input has a meaning.
class FieldReader {
public:
    // Borrows the input without copying it, so the bytes must outlive the reader.
    FieldReader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    // Little-endian: the bytes 01 02 00 00 give 0x0201, which is 513. An input that ends inside
    // the number leaves the higher bytes zero.
    std::uint32_t U32()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= std::uint32_t(Byte()) << (8 * i);
        return v;
    }
    std::int32_t I32() { return std::int32_t(U32()); }
    std::int16_t I16()
    {
        // The low byte is read in a statement of its own. C++ does not fix the order of two Byte()
        // calls in one expression, so joining them could swap the bytes. FE FF gives -2.
        const std::uint16_t lo = Byte();
        return std::int16_t(lo | std::uint16_t(Byte()) << 8);
    }
    // Copies what is left without moving the position, so a second call gives the same bytes
    // again.
    QByteArray Rest() const
    {
        return pos_ < size_ ? QByteArray(reinterpret_cast<const char*>(data_ + pos_), qsizetype(size_ - pos_))
                            : QByteArray();
    }
    QByteArray Take(std::size_t n)
    {
        // Cuts the request to what is left: with 10 bytes, position 4 and a request of 100, n
        // becomes 6. The inner min keeps the unsigned subtraction from wrapping around.
        n = std::min(n, size_ - std::min(pos_, size_));
        QByteArray bytes(reinterpret_cast<const char*>(data_ + pos_), qsizetype(n));
        pos_ += n;
        return bytes;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    // Moved by Byte and Take alone, both of which stop at size_.
    std::size_t pos_ = 0;
};

QString ScratchRoot()
{
    static QTemporaryDir dir;
    return dir.path();
}

// A folder emptied for each input.
QString FreshFolder(const char* name)
{
    // Files left by an earlier input would make the result depend on the order of the runs, and a
    // failure could not be repeated from its input alone.
    const QString path = ScratchRoot() + QLatin1Char('/') + QLatin1String(name);
    QDir(path).removeRecursively();
    QDir().mkpath(path);
    return path;
}

bool WriteBytes(const QString& path, const QByteArray& bytes)
{
    // A short write counts as a failure. The file is closed when this object goes out of scope, so
    // the bytes are handed over before a caller opens the path again.
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString& path)
{
    // A file that cannot be opened and an empty file both give empty bytes, so the result cannot
    // serve as a test for existence.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray CategoryBytes(const Ctuku& category)
{
    // WriteBlocks takes a vector that owns its blocks, so each symbol is cloned and the category
    // keeps its own. The clone arrives as a base pointer and is released and cast down, which
    // relies on a category holding nothing but CZuhe blocks.
    std::vector<std::unique_ptr<CZuhe>> blocks;
    for (int i = 0; i < category.Count(); ++i)
        blocks.emplace_back(static_cast<CZuhe*>(category.GetSymbol(i)->Clone().release()));
    platform::BinaryWriter out;
    Ctuku::WriteBlocks(out, blocks);
    return out.TakeBuffer();
}

// The panel's road: the category's thumbnails laid out for a width, drawn
// into the bitmap, cells hit and the selected one framed.
void BuildThumbnails(Ctuku& category, int width)
{
    // The canvas is kept at least one pixel wide, while the layout below still gets the width as
    // passed.
    platform::ImageCanvas canvas(std::max(width, 1), 200);
    TDrawMode mode;
    mode.Init(&canvas, DrawNormal, 1.0, 1.0, canvas.Image().width() / 2, canvas.Image().height() / 2, 0, 0);
    DrawThumbnails(category, mode, width);
    // The points cover misses as well as cells. For a width of 160 the x values are -1, 12, 80 and
    // 159, and with three y values that makes twelve selections, each followed by drawing the
    // frame for whatever is then selected.
    for (const double x : {-1.0, 12.0, double(width) / 2, double(width) - 1})
        for (const double y : {-1.0, 30.0, 150.0}) {
            SelectAt(category, width, x, y);
            DrawSelectionFrame(category, canvas, width);
        }
}

std::unique_ptr<CZuhe> SmallBlock()
{
    auto block = std::make_unique<CZuhe>();
    block->members.push_back(std::make_unique<CLine>(TPosition2D(0, 0), TPosition2D(10, 5)));
    return block;
}

// ---------------------------------------------------------------------------
// Entity classes at every zoom

// Codes of every class the factory makes, in code order.
const std::vector<int>& FactoryCodes()
{
    // Built on the first call and kept. A code has to pass both tests, so creating an entity from
    // a listed code does not give null; the entity made for the test is dropped at once.
    static const std::vector<int> codes = [] {
        std::vector<int> list;
        for (int code = 0; code < kEntityTypeCodeEnd; ++code)
            if (IsFactoryTypeCode(code) && CreateEntityByType(code))
                list.push_back(code);
        return list;
    }();
    return codes;
}

// The entries are defined further down, so their declarations must come from the header. A new
// entry needs a row here before FindFuzzEntry and FuzzTargets can see it.
const FuzzTarget kTargets[] = {
    {"drawing_file", &FuzzOneDrawingFile},     {"entity_record", &FuzzOneEntityRecord},
    {"font_stream", &FuzzOneFontStream},       {"string_records", &FuzzOneStringRecords},
    {"metafile", &FuzzOneMetafile},            {"image", &FuzzOneImage},
    {"entity_draw", &FuzzOneEntityDraw},       {"drawing_render", &FuzzOneDrawingRender},
    {"ini_file", &FuzzOneIniFile},             {"jet_table", &FuzzOneJetTable},
    {"library_file", &FuzzOneLibraryFile},     {"library_files", &FuzzOneLibraryFiles},
    {"metafile_export", &FuzzOneMetafileExport}, {"symbol_zoom", &FuzzOneSymbolZoom},
};

}  // namespace

int FuzzOneDrawingFile(const std::uint8_t* data, std::size_t size)
{
    Tpmtgra drawing;
    if (!LoadDrawing(data, size, drawing))
        return 1;
    // Compares with the input itself and so has an effect only when exact round trips are
    // expected. The check after it compares saves with each other and runs for every drawing that
    // was read.
    CheckExactRoundTrip(SaveDrawing(drawing), data, size, "drawing_file");
    CheckDrawingRoundTrip(drawing, "drawing_file");
    return 0;
}

int FuzzOneEntityRecord(const std::uint8_t* data, std::size_t size)
{
    const std::unique_ptr<CEntity> entity = LoadEntity(data, size);
    if (!entity)
        return 1;
    CheckExactRoundTrip(SaveEntity(*entity), data, size, "entity_record");
    CheckEntityRoundTrip(*entity, "entity_record");
    return 0;
}

int FuzzOneFontStream(const std::uint8_t* data, std::size_t size)
{
    platform::FontValue font;
    try {
        font = support::ReadEditFont(Bytes(data, size));
    } catch (const platform::ReadError&) {
        return 1;
    }
    // Becomes the reference for the second writing. It is not compared with the input, which may
    // hold the same font in another form.
    const QByteArray written = support::WriteEditFont(font);
    platform::FontValue again;
    try {
        again = support::ReadEditFont(written);
    } catch (const platform::ReadError& error) {
        std::fprintf(stderr, "reload: %s\n", error.what());
        Broken("font_stream", "a font stream we wrote does not read back");
    }
    if (support::WriteEditFont(again) != written)
        Broken("font_stream", "writing a reloaded font changed its stream");
    return 0;
}

int FuzzOneStringRecords(const std::uint8_t* data, std::size_t size)
{
    std::vector<StringItem> items;
    try {
        items = ReadStringItems(Bytes(data, size));
    } catch (const platform::ReadError&) {
        return 1;
    }
    const QByteArray written = WriteStringItems(items);
    std::vector<StringItem> again;
    try {
        again = ReadStringItems(written);
    } catch (const platform::ReadError& error) {
        std::fprintf(stderr, "reload: %s\n", error.what());
        Broken("string_records", "string records we wrote do not read back");
    }
    if (WriteStringItems(again) != written)
        Broken("string_records", "writing reloaded string records changed their bytes");
    return 0;
}

int FuzzOneMetafile(const std::uint8_t* data, std::size_t size)
{
    platform::Metafile metafile;
    try {
        metafile = platform::Metafile::FromBytes(Bytes(data, size));
    } catch (const platform::ReadError&) {
        return 1;
    }
    {
        platform::ImageCanvas canvas(64, 48);
        // This target and the mirrored one cover the same area, x from 4 to 60 and y from 4 to 44;
        // the negative sizes only reverse the direction.
        platform::PlayMetafile(canvas, metafile, QRectF(4, 4, 56, 40));
        // Mirrored, as a block dragged past its opposite corner.
        platform::PlayMetafile(canvas, metafile, QRectF(60, 44, -56, -40));
    }
    // The recording sends the records through the player before they are written, while the
    // converted WMF is made straight from the metafile that was read. Both roads to a WMF are
    // covered that way.
    platform::MetafileCanvas recording(64, 48);
    platform::PlayMetafile(recording, metafile, QRectF(0, 0, 64, 48));
    CheckMetafileReads(platform::WriteEnhancedMetafile(recording), "recorded EMF");
    CheckMetafileReads(platform::WritePlaceableMetafile(recording), "recorded WMF");
    CheckMetafileReads(platform::WritePlaceableMetafile(metafile), "converted WMF");
    return 0;
}

int FuzzOneImage(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = Bytes(data, size);
    // Decoded as the metafile player decodes what it draws: indexed
    // bitmaps straight to 32 bits, paid from the budget, not converted
    // again on every draw.
    const QImage dib =
        platform::DrawableImageFromPackedDib(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    const platform::PictureFile picture = platform::PictureFile::FromBytes(bytes);
    // Refused only when neither decoder made an image. One of the two is enough to go on, and the
    // loop below skips the empty one.
    if (picture.IsEmpty() && dib.isNull())
        return 1;
    platform::ImageCanvas canvas(32, 32);
    for (const QImage* image : {&picture.Image(), &dib}) {
        if (image->isNull())
            continue;
        canvas.StretchDraw(QRect(0, 0, 32, 32), *image);
        canvas.StretchDraw(QRect(2, 2, 3, 1), *image);
        // The negative sizes run back from (30, 30) to (2, 10), so the image is drawn mirrored on
        // both axes.
        canvas.StretchDraw(QRect(30, 30, -28, -20), *image);
    }
    if (picture.IsEmpty())
        return 0;
    TBlockPicture(picture).Draw(canvas, QRect(1, 1, 20, 10));
    const QImage& image = picture.Image();
    // Multiplied as doubles because the product of two large int sizes can overflow. Images above
    // 65536 pixels are left out of the encoding steps to keep runs short.
    if (double(image.width()) * image.height() > 256.0 * 256.0)
        return 0;
    // What our encoders write must decode again, at the same size.
    const QByteArray bmp = platform::EncodeBmp24(image);
    // Only the size is compared, since 24-bit BMP has no alpha and JPEG is lossy, so the pixels
    // may differ.
    const platform::PictureFile bmpBack = platform::PictureFile::FromBytes(bmp, platform::PictureKind::Bmp);
    if (bmpBack.IsEmpty() || bmpBack.Size() != image.size())
        Broken("image", "a BMP we wrote does not decode to the same size");
    QByteArray jpeg;
    // An encoder that declines is accepted; only a JPEG reported as written must decode.
    if (platform::EncodeJpeg(image, 90, &jpeg)) {
        if (platform::DecodeJpeg(jpeg).size() != image.size())
            Broken("image", "a JPEG we wrote does not decode to the same size");
    }
    return 0;
}

int FuzzOneEntityDraw(const std::uint8_t* data, std::size_t size)
{
    const std::unique_ptr<CEntity> entity = LoadEntity(data, size);
    if (!entity)
        return 1;
    DrawEntityEverywhere(*entity);
    return 0;
}

int FuzzOneDrawingRender(const std::uint8_t* data, std::size_t size)
{
    Tpmtgra drawing;
    if (!LoadDrawing(data, size, drawing))
        return 1;
    RenderDrawing(drawing);
    return 0;
}

// Hands out the static table itself, so the pointer stays valid for the whole run. count is
// written without a test and must not be null.
const FuzzTarget* FuzzTargets(std::size_t* count)
{
    *count = sizeof(kTargets) / sizeof(kTargets[0]);
    return kTargets;
}

// Returns 0 for any input, since loading reports no refusal here: bytes that make no sense still
// leave a settings object that must save and reload.
int FuzzOneIniFile(const std::uint8_t* data, std::size_t size)
{
    support::IniFile ini;
    ini.LoadBytes(Bytes(data, size));
    // Asks for every value as a number, so texts that are no number go through the conversion too.
    for (const QString& section : ini.Sections())
        for (const QString& key : ini.Keys(section))
            (void)ini.ReadInteger(section, key, 0);
    // Replaces the key if the input already has it and adds it otherwise, so both cases occur. The
    // value is not ASCII, which also takes the text encoding through the round trip.
    ini.WriteString(QStringLiteral("menuname"), QStringLiteral("0"), QStringLiteral("平面图.pmt"));
    const QByteArray written = ini.ToBytes();
    support::IniFile again;
    again.LoadBytes(written);
    if (again.ToBytes() != written)
        Broken("ini_file", "a settings file we wrote does not read back the same");
    if (again.ReadString(QStringLiteral("menuname"), QStringLiteral("0")) != QStringLiteral("平面图.pmt"))
        Broken("ini_file", "a key we wrote reads back another value");
    return 0;
}

int FuzzOneJetTable(const std::uint8_t* data, std::size_t size)
{
    namespace jet = platform::jet;
    jet::JetTable table;
    try {
        table = jet::ReadTable(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)),
                               QStringLiteral("TukuList"));
    } catch (const platform::ReadError&) {
        return 1;
    }
    // Rows that no longer fit a page once written again make the save
    // refuse; that is an answer, not a fault.
    const QByteArray written = jet::WriteDatabase(table);
    if (written.isEmpty())
        return 0;
    // Serves both read-backs, with what naming the step that failed. The catch returns no value
    // because Broken does not come back.
    const auto readBack = [](const QByteArray& bytes, const char* what) {
        try {
            // Asked for in lower case, while the input was read as TukuList, so the lookup is
            // expected to ignore case.
            return jet::ReadTable(bytes, QStringLiteral("tukulist"));
        } catch (const platform::ReadError& error) {
            std::fprintf(stderr, "reload: %s\n", error.what());
            Broken("jet_table", what);
        }
    };
    const jet::JetTable again = readBack(written, "a database we wrote does not read back");
    if (!(again == table))
        Broken("jet_table", "a database we wrote reads back another table");
    if (jet::WriteDatabase(again) != written)
        Broken("jet_table", "a second write differs from the first");

    // Starts from an empty row and fills each text column with room for at least three characters,
    // the length of the text put in. Other columns stay as EmptyRow made them.
    jet::JetRow row = jet::EmptyRow(table);
    for (std::size_t c = 0; c < table.columns.size(); ++c) {
        if (table.columns[c].IsText() && table.columns[c].MaxChars() >= 3) {
            row[c].null = false;
            row[c].text = QStringLiteral("新图库");
        }
    }
    // Below, an empty result from WriteDatabase is a failure, unlike for the first write. The row
    // is therefore added only when it is known to fit.
    if (jet::RowFits(table, row)) {
        table.rows.push_back(row);
        const QByteArray appended = jet::WriteDatabase(table);
        if (appended.isEmpty() || !(readBack(appended, "a table with a row added does not read back") == table))
            Broken("jet_table", "a row added does not read back");
    }
    return 0;
}

int FuzzOneLibraryFile(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::unique_ptr<CZuhe>> blocks;
    platform::BinaryReader in(Bytes(data, size));
    // Damage is reported by the return value and not by a ReadError, and the blocks read before it
    // stay in the vector.
    const bool complete = Ctuku::ReadBlocks(in, blocks);
    // What was read, even from a damaged file, must write and read back.
    platform::BinaryWriter out;
    Ctuku::WriteBlocks(out, blocks);
    const QByteArray written = out.Buffer();
    // A damaged file loses what could not be read, so its bytes cannot be expected back even from
    // an input of the program's own writers.
    if (complete)
        CheckExactRoundTrip(written, data, size, "library_file");
    std::vector<std::unique_ptr<CZuhe>> again;
    platform::BinaryReader reread(written);
    if (!Ctuku::ReadBlocks(reread, again))
        Broken("library_file", "a category file we wrote does not read back whole");
    if (again.size() != blocks.size())
        Broken("library_file", "a category file we wrote reads back another block count");
    platform::BinaryWriter second;
    Ctuku::WriteBlocks(second, again);
    if (second.Buffer() != written)
        Broken("library_file", "writing a reloaded category changed its bytes");
    return complete ? 0 : 1;
}

int FuzzOneLibraryFiles(const std::uint8_t* data, std::size_t size)
{
    // The input is a four-byte length, that many bytes of index, then the category bytes. A length
    // beyond the end gives the index everything and leaves the category empty.
    FieldReader input(data, size);
    const std::uint32_t indexSize = input.U32();
    const QByteArray indexBytes = input.Take(indexSize);
    const QByteArray categoryBytes = input.Rest();

    const QString folder = FreshFolder("library");
    const QString indexPath = folder + QStringLiteral("/TukuList.mdb");
    if (!WriteBytes(indexPath, indexBytes))
        Broken("library_files", "cannot write the index file");

    CListTuku list(indexPath);
    const QStringList names = list.GetCategoryNames();
    (void)list.GetFileNames();
    const int count = list.CategoryCount();
    if (count != names.size())
        Broken("library_files", "the category count differs from the names listed");
    // Every file the index names (a few) holds the category bytes.
    constexpr int kMaxCategories = 4;
    // Several categories may name one file; the set keeps it from being written more than once.
    QSet<QString> written;
    for (int i = 0; i < std::min(count, kMaxCategories); ++i) {
        const QString path = list.FilePathOf(i);
        if (path == QLatin1String("-1"))
            continue;
        // Tested before the write below, so a path that does not begin with the index's folder is
        // reported and not written to.
        if (!path.startsWith(list.Folder()))
            Broken("library_files", "a category file lies outside the index's folder");
        if (!written.contains(path) && WriteBytes(path, categoryBytes))
            written.insert(path);
    }
    if (count == 0)
        return 1;

    bool anyLoaded = false;
    for (int i = 0; i < std::min(count, kMaxCategories); ++i) {
        const QString path = list.FilePathOf(i);
        Ctuku category;
        const TTukuLoad load = category.Load(path);
        // Runs whatever Load answered, because the panel has to cope with a category that is empty
        // or only partly read. The width of 1 that follows leaves no room for a normal cell.
        BuildThumbnails(category, 160);
        BuildThumbnails(category, 1);
        if (load != TTukuLoad::Loaded)
            continue;
        anyLoaded = true;
        // Taken from the loaded category and not from categoryBytes. When two categories share a
        // file, the pass for the first may already have put a block into it.
        const QByteArray before = CategoryBytes(category);
        // The old count is also the index of the block added next: with 3 blocks, indices 0 to 2,
        // the new one is number 3.
        const int blocks = category.Count();

        // A block added, renamed and deleted, saved each time through the
        // index, and read back.
        const std::unique_ptr<CZuhe> block = SmallBlock();
        category.AddSymbol(block.get());
        // Renamed through the category's own symbol, not through the local block, as the
        // category's symbol is the one that gets saved.
        category.GetSymbol(blocks)->SetName(QStringLiteral("新块"));
        if (!list.SaveCategory(category, i))
            continue;  // the index names no file here any more
        // Each step loads the file into a new object, so it tests what was saved and not what the
        // former object still holds in memory.
        Ctuku added;
        if (added.Load(path) != TTukuLoad::Loaded || added.Count() != blocks + 1)
            Broken("library_files", "a category saved with a block added does not read back");
        added.GetSymbol(blocks)->SetName(QStringLiteral("改名"));
        if (!list.SaveCategory(added, i))
            Broken("library_files", "a category read back cannot be saved again");
        Ctuku renamed;
        if (renamed.Load(path) != TTukuLoad::Loaded || renamed.GetSymbol(blocks)->name != QStringLiteral("改名"))
            Broken("library_files", "a renamed block does not read back under its name");
        BuildThumbnails(renamed, 160);
        renamed.DeleteSymbol(blocks);
        if (!list.SaveCategory(renamed, i))
            Broken("library_files", "a category read back cannot be saved again");
        Ctuku deleted;
        // The deleted block was the last one, so the blocks before it must save to the same bytes
        // as at the start.
        if (deleted.Load(path) != TTukuLoad::Loaded || CategoryBytes(deleted) != before)
            Broken("library_files", "adding then deleting a block changed the category");

        // The library manager's road on the index: a block put into a file,
        // a category added, renamed and deleted.
        CZuhe extra;
        (void)list.AddSymbolToFile(path, QStringLiteral("块"), &extra);
    }

    QString added = QStringLiteral("新图库");
    // A refusal is allowed, since a damaged index may take no new category; the steps inside are
    // then skipped.
    if (list.AddCategory(added, QStringLiteral("-1"))) {
        if (!list.NameExists(added))
            Broken("library_files", "an added category is not listed");
        // added follows the name now in force. When the rename is refused it keeps the old name,
        // so the deletion below still aims at the right category.
        if (list.RenameCategory(added, QStringLiteral("改名图库")))
            added = QStringLiteral("改名图库");
        // The deletion runs first and the lookup only after it succeeded, so both a refused
        // deletion and a name still listed are reported.
        if (!list.DeleteCategory(added) || list.NameExists(added))
            Broken("library_files", "an added category cannot be deleted");
    }
    (void)ReadBytes(indexPath);
    return anyLoaded ? 0 : 1;
}

int FuzzOneMetafileExport(const std::uint8_t* data, std::size_t size)
{
    // Flags, a turn in tenths of a degree, the box in millimetres, then the
    // metafile bytes of the block.
    FieldReader input(data, size);
    const std::uint8_t flags = input.Byte();
    // Tenths of a degree to radians: 450 is 45 degrees, or pi / 4. The full range is several turns
    // either way.
    const double angle = input.I16() / 10.0 * std::numbers::pi / 180.0;
    // Tenths of a millimetre, from -3276.8 to 3276.7. The corners come in any order and may
    // coincide, so reversed and empty boxes are tested too.
    const double x1 = input.I16() / 10.0, y1 = input.I16() / 10.0;
    const double x2 = input.I16() / 10.0, y2 = input.I16() / 10.0;
    platform::Metafile metafile;
    try {
        metafile = platform::Metafile::FromBytes(input.Rest());
    } catch (const platform::ReadError&) {
        return 1;
    }

    Tpmtgra made;
    // The page is small and fixed, whatever the input holds, which is why a refused export counts
    // as a failure further down.
    made.pageWidth = 120;
    made.pageHeight = 90;
    auto block = std::make_unique<CGraphic>(TPosition2D(x1, y1), TPosition2D(x2, y2), TBlockPicture(metafile));
    if (flags & 1)
        block->Rotate(TPosition2D((x1 + x2) / 2, (y1 + y2) / 2), angle);
    if (flags & 2)
        block->Mirror(TPosition2D(0, 0), TPosition2D(1, 1));
    // Comes after the turn and the mirroring and scales about the origin. A corner at 10 lands at
    // 10000000, far off the 120 by 90 sheet, and the sheet must still export.
    if (flags & 4)
        block->Scale(TPosition2D(0, 0), 1e6, 1e6);
    made.AddEntity(std::move(block));
    if (flags & 8) {
        // A second block inside a group, turned the other way.
        auto group = std::make_unique<CZuhe>();
        // The corners change places as well as sign, which keeps their order: x from 10 to 30
        // becomes -30 to -10.
        auto inner = std::make_unique<CGraphic>(TPosition2D(-x2, -y2), TPosition2D(-x1, -y1), TBlockPicture(metafile));
        inner->Rotate(TPosition2D(0, 0), -angle);
        group->members.push_back(std::move(inner));
        made.AddEntity(std::move(group));
    }

    // Exported as the user does: from a drawing read from its file.
    platform::BinaryWriter out;
    made.WriteFileRecord(out);
    Tpmtgra drawing;
    try {
        platform::BinaryReader in(out.Buffer());
        drawing.ReadFileRecord(in);
    } catch (const platform::ReadError& error) {
        std::fprintf(stderr, "reload: %s\n", error.what());
        Broken("metafile_export", "a drawing with a metafile block does not read back");
    }

    const QString folder = ScratchRoot();
    for (const char* name : {"export.wmf", "export.emf"}) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(name);
        // The names are the same for every input, so the old file is removed first. Otherwise an
        // export that wrote nothing could pass on the file of an earlier run.
        QFile::remove(path);
        if (drawing.ExportPicture(path) != TExportResult::Written)
            Broken("metafile_export", "a small sheet was not exported");
        try {
            (void)platform::Metafile::FromFile(path);
        } catch (const platform::ReadError& error) {
            std::fprintf(stderr, "%s: %s\n", name, error.what());
            Broken("metafile_export", "an exported metafile does not read back");
        }
    }
    return 0;
}

int FuzzOneSymbolZoom(const std::uint8_t* data, std::size_t size)
{
    // Class code, draw kind, zoom exponent, four device points, grip drag
    // kind, then the class's record (its fields).
    FieldReader input(data, size);
    const std::vector<int>& codes = FactoryCodes();
    const int wanted = input.Byte();
    // A byte that is a class code picks that class, and another is folded into the list, so no
    // input is wasted: with 40 codes, 250 picks entry 10. The list must not be empty, or the
    // remainder would divide by zero.
    const int code = IsFactoryTypeCode(wanted) && CreateEntityByType(wanted) ? wanted : codes[wanted % codes.size()];
    const int kinds[] = {DrawNormal, DrawOutline, DrawDashed, DrawXorHighlight, DrawErase, DrawXorAqua, 9};
    // The 7 is the length of kinds and has to change with it.
    const int chosenKind = kinds[input.Byte() % 7];
    // The remainder keeps the sign, so the exponent lies between -300 and 300 and the power stays
    // a finite double above zero. For example, -1000 gives -97 and a zoom of 1e-97.
    const int exponent = int(input.I16()) % 301;
    const double chosenZoom = std::pow(10.0, exponent);
    QPoint points[4];
    for (QPoint& p : points)
        p = QPoint(input.I32(), input.I32());
    const int dragKind = input.Byte() % 3;

    std::unique_ptr<CEntity> entity = CreateEntityByType(code);
    int answer = 0;
    try {
        platform::BinaryReader in(input.Rest());
        // The record carries no type here, as the class was already chosen from the first byte.
        entity->Load(in);
    } catch (const platform::ReadError&) {
        // The class still draws with its defaults.
        entity = CreateEntityByType(code);
        // Applied to a new object, because the one that failed to load may be half filled. The run
        // goes on with it, and only the answer tells that the record was refused.
        entity->SetDefaults();
        answer = 1;
    }

    platform::ImageCanvas canvas(48, 48);
    // The mode comes back by value but was set up with a pointer to the canvas, so the canvas must
    // outlive it.
    const auto modeAt = [&](double zoom, int kind) {
        TDrawMode mode;
        mode.Init(&canvas, kind, zoom, 1.0, 24, 24, 0, 0);
        return mode;
    };
    // The input's own zoom goes first, then fixed ones from ordinary to near the ends of the
    // double range, so each class meets the extremes whatever the input says.
    const double zooms[] = {chosenZoom, 1e-300, 1e-9, 96 / 25.4, 1e9, 1e300};
    for (const double zoom : zooms) {
        for (const int kind : kinds) {
            TDrawMode mode = modeAt(zoom, kind);
            entity->NoteExtentDrawingScale(1.0);
            entity->Draw(mode);
            entity->DrawGrips(mode);
        }
        TDrawMode mode = modeAt(zoom, DrawNormal);
        entity->DrawBoxFrame(mode);
    }

    // Hits, grips and snaps at the chosen zoom, at points given in device
    // pixels as the mouse gives them.
    TDrawMode mode = modeAt(chosenZoom, chosenKind);
    // Points 0 and 1 span the line for the crossings, and 0 is also the start for the
    // perpendicular snap. Point 2 looks for a grip and point 3 is where that grip is dragged to.
    TPosition2D doc[4];
    for (int i = 0; i < 4; ++i)
        doc[i] = mode.DeviceToDoc(TPosition2D(points[i].x(), points[i].y()));
    TBox2D extent;
    entity->GetExtent(extent);
    (void)entity->GetQueryExtent();
    for (const TPosition2D& p : doc) {
        TPosition2D out, a, b;
        (void)entity->HitTest(mode, p, 4);
        (void)entity->HitGrip(mode, p, out, 4);
        (void)entity->SnapKeyPoint(mode, p, out, 4);
        (void)entity->SnapMidPoint(mode, p, out, 4);
        (void)entity->SnapNearest(mode, p, out);
        (void)entity->SnapPerpendicular(mode, doc[0], p, out);
        (void)entity->HitSegment(mode, p, 4, a, b);
    }
    std::vector<TPosition2D> crossings;
    entity->IntersectWithLine(CLine(doc[0], doc[1]), crossings);

    // A grip drag: from the grip under the third point, else from the
    // class's start point.
    TPosition2D from;
    if (!entity->HitGrip(mode, doc[2], from, 4))
        from = entity->GetStartPoint();
    // The drag changes the entity, so it comes after the hits and snaps, and the drawing and the
    // extent are repeated on the changed shape.
    entity->MoveGrip(mode, from, doc[3], dragKind);
    entity->Draw(mode);
    entity->DrawGrips(mode);
    entity->GetExtent(extent);
    // Points this far out may leave coordinates beyond what the reader
    // keeps (it makes them 0), so the record need not come back as it was
    // saved; it must read, and then stay as read.
    const std::unique_ptr<CEntity> reread = LoadEntity(SaveEntity(*entity));
    if (!reread)
        Broken("symbol_zoom", "a saved entity record does not read back");
    // Uses the entity read back, not the dragged one: the first reading may have set far
    // coordinates to 0, and only from then on must the saves agree.
    CheckEntityRoundTrip(*reread, "symbol_zoom");
    return answer;
}

// Holds for all later runs in the process until it is changed. The entries for drawing files,
// entity records and whole library files look at it.
void SetExpectExactRoundTrip(bool on)
{
    g_exactRoundTrip = on;
}

// Compares the full name, case included, and gives null when there is none. FindAppFuzzEntry has a
// table of its own, so a name not found here may still be found there.
FuzzEntry FindFuzzEntry(const char* name)
{
    for (const FuzzTarget& target : kTargets)
        if (std::strcmp(target.name, name) == 0)
            return target.entry;
    return nullptr;
}

namespace {

// Drops every message that is not fatal, since damaged inputs would otherwise fill the log with
// warnings and slow the runs.
void QuietLog(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Qt fatal: %s\n", qPrintable(message));
        std::abort();
    }
}

}  // namespace

void EnsureFuzzApplication()
{
    // With an application already there nothing at all is set, so its log handler and its way of
    // answering questions stay in force.
    if (QCoreApplication::instance())
        return;
    // Qt reads this variable while the application is constructed, so it must be set before that.
    // A value chosen from outside is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Installed before the application is made, so messages from its start are dropped too.
    if (qEnvironmentVariableIsEmpty("SPE_FUZZ_VERBOSE"))
        qInstallMessageHandler(&QuietLog);
    // QApplication keeps a reference to argc and the argv pointer for as long as it lives, so
    // these must not be locals of the call.
    static int argc = 1;
    static char name[] = "spe_fuzz";
    static char* argv[] = {name, nullptr};
    // Lives until the process ends, as the fuzzer never returns.
    static QApplication* app = new QApplication(argc, argv);
    (void)app;
    // Questions are answered yes, so the roads behind them are taken.
    platform::SetMessageHandler([](const platform::MessageRequest& request) {
        // A box with nothing but an OK button gets Ok, because Yes is not among its answers.
        return request.buttons == platform::MessageButtons::Ok ? platform::MessageResult::Ok
                                                               : platform::MessageResult::Yes;
    });
}

}  // namespace fuzzing
