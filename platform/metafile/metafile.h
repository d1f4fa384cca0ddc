// A metafile picture: an enhanced metafile (EMF) or a placeable Windows
// metafile (WMF), kept as its original bytes so that it is stored again
// unchanged, with the index of its records made when it was read.
//
// Reading checks the frame of every record against the bytes left and the
// counts inside the records the player knows; damage is a ReadError (or a
// false Load), never a read outside the bytes. Header rectangles are
// measured in 64 bits: bounds or a frame whose width or height an int
// cannot hold, or a picture whose edges leave the int range, is damage. Record types the player does
// not know are kept and skipped.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/decode_budget.h"

namespace platform {

enum class MetafileKind : int { Empty = 0, Enhanced = 1, Placeable = 2 };

struct MetafileRecord {
    std::uint32_t type = 0;    // EMF record type, or the WMF record function
    qint64 offset = 0;         // of the record's first byte in the metafile bytes
    qint64 size = 0;           // whole record, its type and size fields included
    qint64 paramOffset = 0;    // of the bytes after the type and size fields
    qint64 paramSize = 0;
};

class Metafile {
public:
    Metafile() = default;

    // Reads EMF or placeable WMF bytes; anything else, empty bytes included,
    // is a ReadError. The bitmaps its records carry are decoded within the
    // budget given (the file it came from), or one of its own bytes; the
    // metafiles of equal bytes read within one budget share their decodes.
    static Metafile FromBytes(const QByteArray& bytes, DecodeBudgetPtr budget = {});
    static Metafile FromFile(const QString& path);
    // The same without the exception: false leaves this metafile as it was.
    bool Load(const QByteArray& bytes, DecodeBudgetPtr budget = {});
    // Writes the bytes as they are (atomically); false when it failed.
    bool SaveToFile(const QString& path) const;
    void Clear() { *this = Metafile(); }

    bool IsEmpty() const { return kind_ == MetafileKind::Empty; }
    MetafileKind Kind() const { return kind_; }
    const QByteArray& Bytes() const { return bytes_; }
    const std::vector<MetafileRecord>& Records() const { return records_; }
    const uchar* Parameters(const MetafileRecord& record) const
    {
        return reinterpret_cast<const uchar*>(bytes_.constData()) + record.paramOffset;
    }

    // EMF: the header's bounds in device units (inclusive); WMF: the
    // placeable bounding box in logical units.
    QRect Bounds() const { return bounds_; }
    // The picture frame in 0.01 mm (EMF: the header's frame; WMF: the
    // bounding box at its units per inch).
    QRect Frame() const { return frame_; }
    // The rectangle of the picture in the units its records draw in before
    // any mapping of their own: EMF reference-device pixels, WMF logical units.
    QRectF PictureRect() const { return pictureRect_; }
    // PictureRect's size rounded.
    QSize LogicalSize() const;
    // Picture units per millimetre, for the fixed mapping modes.
    QSizeF UnitsPerMm() const { return unitsPerMm_; }
    // The frame's size in pixels at a resolution.
    QSize SizeInPixels(int dpi = 96) const;
    // Object-table size the header asks for.
    int ObjectCount() const { return objectCount_; }

    // The bitmap a record carries (key: the record's offset), decoded by
    // `decode` from this metafile's budget the first time it is asked for
    // and kept, so every later play (of any copy of this metafile, or of
    // equal bytes read within the same budget) draws it without decoding
    // again. What the budget refused stays refused: null.
    QImage RecordBitmap(qint64 key, const std::function<QImage(DecodeBudget&)>& decode) const;
    // The budget the bitmaps are decoded within; null for an empty metafile.
    const DecodeBudgetPtr& Budget() const;

private:
    struct Decoded;

    void ReadEnhanced();
    void ReadPlaceable();

    QByteArray bytes_;
    MetafileKind kind_ = MetafileKind::Empty;
    std::vector<MetafileRecord> records_;
    QRect bounds_;
    QRect frame_;
    QRectF pictureRect_;
    QSizeF unitsPerMm_{96 / 25.4, 96 / 25.4};
    int objectCount_ = 0;
    // Shared by copies: they hold the same bytes.
    std::shared_ptr<Decoded> decoded_;
};

// Checks the fields of one record the player knows: its fixed part and every
// count and offset in it must fit in the record. Throws ReadError.
void CheckMetafileRecord(MetafileKind kind, std::uint32_t type, const uchar* params, qint64 size);

}  // namespace platform
