// Metafile files from a recording canvas: an enhanced metafile (EMF) and a
// placeable Windows metafile (WMF).
#pragma once

#include <QByteArray>

namespace platform {

class Metafile;
class MetafileCanvas;

// The EMF bytes of what the canvas recorded: a header whose frame is the
// canvas's picture at 96 dpi (a 1920 x 1440 pixel, 508 x 381 mm reference
// device), the records and the end-of-file record.
QByteArray WriteEnhancedMetafile(const MetafileCanvas& recording);

// Placeable WMF bytes at 96 units per inch, one unit per picture pixel:
// the picture is played onto a recorder that writes 16-bit records in
// picture pixels, text in code page 936 with one spacing value per byte.
// World transforms are applied to the coordinates; what WMF cannot draw
// turned (ellipses, arcs, rounded corners) becomes polygons, and a turned
// bitmap fills its bounding box. Its bitmaps and patterns have a budget of
// the recording's limit (written_bitmaps.h).
QByteArray WritePlaceableMetafile(const MetafileCanvas& recording);
// The same for any metafile, at its size in pixels at 96 dpi, its bitmaps
// and patterns within the budget of the metafile's bytes. An empty
// metafile gives no bytes.
QByteArray WritePlaceableMetafile(const Metafile& metafile);

}  // namespace platform
