// One entry function per fuzz target: the road a file's bytes take from a
// reader to the screen and back to a file. The libFuzzer mains and the
// replay driver call the same functions, so an input that once crashed a
// fuzzer is replayed by the ordinary test run.
//
// Input layout per target:
//   drawing_file    whole ".pmt" bytes: load, save, reload, save again
//   entity_record   int32 type code + one entity record: read through the
//                   factory, clone, save, reload, save again
//   font_stream     the edit control's component stream of a font
//   string_records  a sequence of (selector byte, record): selector % 4 is
//                   0 text record, 1 narrow text record, 2 text list
//                   record, 3 narrow text converted from code page 936
//   metafile        EMF or placeable WMF bytes: read, play into an image
//                   canvas, re-record through our writers and read back
//   image           BMP, ICO or JPEG file bytes (kind from the bytes), also
//                   taken as a packed DIB decoded as the metafile player
//                   draws one: decode, draw stretched and shrunk
//   entity_draw     as entity_record, then drawn in every draw kind at
//                   several zooms, extreme ones included, with grips
//   drawing_render  whole ".pmt" bytes: view, selection grips, preview and
//                   export to every picture format
//   ini_file        a settings file (UTF-8 or code page 936): read every
//                   key, write one, and the text written reads back the same
//   jet_table       a library index database: read its "TukuList" table,
//                   write the whole file again and read back the same table;
//                   then append a row and read that back too
//   library_file    a category file ".htk": read the blocks (a damaged file
//                   keeps those before the damage), write them, read back
//                   whole, and a second write gives the same bytes
//   library_files   uint32 n, n bytes of a library index file, then the
//                   bytes of a category file: written to a fresh folder
//                   (the category under every file name the index gives,
//                   the first four), opened through the index, thumbnails
//                   built, a block added, renamed and deleted with a save
//                   and reload each time, then a category added, renamed
//                   and deleted in the index
//   update_answer   HTTP answers separated by lines "@@" ("{PRT}" is the
//                   server's five-digit port), served in turn from 127.0.0.1 to the
//                   update check, which fetches and reads the version file
//   settings_file   a settings file ("{dir}" is a folder holding 1.pmt ..
//                   9.pmt): the recent-file list loaded into a menu, a file
//                   added and the list read back the same
//   metafile_export uint8 flags (1 turn, 2 mirror, 4 scale by 1e6, 8 a
//                   second block in a group), int16 turn in tenths of a
//                   degree, four int16 box corners in tenths of a mm, then
//                   EMF or placeable WMF bytes: a block holding it in a
//                   drawing saved and reloaded, exported to ".wmf" and
//                   ".emf", each read back
//   picture_tool    a picture file of any kind the picture tool takes: read
//                   as the tool reads it, stored as the tool stores it, in a
//                   drawing written and read back with the same pixels
//   symbol_zoom     uint8 type code (another value picks a class), uint8
//                   draw kind, int16 zoom exponent (10^-300 .. 10^300),
//                   four int32 device points, uint8 grip drag kind, then
//                   the class's record: drawn at every zoom in every draw
//                   kind with grips, hit, gripped and snapped at the
//                   points, a grip dragged, and the record read back
//
// Each entry answers 0 when the input was read and 1 when a reader refused
// it with platform::ReadError; a refusal is a good answer. Any other
// exception escapes, and a broken promise (a saved file that does not read
// back, a second save that differs from the first) aborts: both are faults.
#pragma once

#include <cstddef>
#include <cstdint>

namespace fuzzing {

// A promise of the model was broken: the fuzzer must see a crash.
[[noreturn]] void Broken(const char* target, const char* what);

int FuzzOneDrawingFile(const std::uint8_t* data, std::size_t size);
int FuzzOneEntityRecord(const std::uint8_t* data, std::size_t size);
int FuzzOneFontStream(const std::uint8_t* data, std::size_t size);
int FuzzOneStringRecords(const std::uint8_t* data, std::size_t size);
int FuzzOneMetafile(const std::uint8_t* data, std::size_t size);
int FuzzOneImage(const std::uint8_t* data, std::size_t size);
int FuzzOneEntityDraw(const std::uint8_t* data, std::size_t size);
int FuzzOneDrawingRender(const std::uint8_t* data, std::size_t size);
int FuzzOneIniFile(const std::uint8_t* data, std::size_t size);
int FuzzOneJetTable(const std::uint8_t* data, std::size_t size);
int FuzzOneLibraryFile(const std::uint8_t* data, std::size_t size);
int FuzzOneLibraryFiles(const std::uint8_t* data, std::size_t size);
int FuzzOneUpdateAnswer(const std::uint8_t* data, std::size_t size);
int FuzzOneSettingsFile(const std::uint8_t* data, std::size_t size);
int FuzzOneMetafileExport(const std::uint8_t* data, std::size_t size);
int FuzzOneSymbolZoom(const std::uint8_t* data, std::size_t size);
int FuzzOnePictureTool(const std::uint8_t* data, std::size_t size);

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

struct FuzzTarget {
    const char* name;  // folder name under tests/fuzz/regressions and seeds
    FuzzEntry entry;
};

// Every target, in a fixed order.
const FuzzTarget* FuzzTargets(std::size_t* count);
// Null for an unknown name.
FuzzEntry FindFuzzEntry(const char* name);
// The targets on roads of the windows layer and the tools (update_answer,
// settings_file, picture_tool) live in the library fuzz_app_entries, which
// links that layer; null for any other name.
FuzzEntry FindAppFuzzEntry(const char* name);

// With this on, an input of drawing_file, entity_record or library_file
// that reads must also save back to its very bytes: the seeds come from
// our own writers, and a load then save of a valid file gives its bytes
// back. Fuzzed inputs may hold bytes no writer makes, so it is off there.
void SetExpectExactRoundTrip(bool on);

// The offscreen application every entry needs, made once. Qt's log and the
// model's message boxes are silenced: the fuzzers run millions of inputs.
void EnsureFuzzApplication();

}  // namespace fuzzing
