// The block entity: a picture stretched into a box of the drawing. A library
// block holds a metafile; the picture entity (entity/picture.h) builds on it
// with bitmaps and icons.
//
// The box is a CRectangle, so the block keeps the rectangle's outline hit
// test, grips, extent, mirror, scale and rotation (about the centre the
// caller gives, like every other entity of a rotated selection). The picture
// is drawn with its top-left corner at p1 and its bottom-right corner at p2;
// a box whose p1 -> p4 edge is not horizontal and to the right is drawn
// through the rotated low-metric transform, so the picture turns with it.
// Corner grips resize in proportion, at p1 and p2 only, and only while the
// box is upright.
//
// Record: int32 marker -1, the rectangle record, int32 n, n picture bytes,
// int32 blockId. A first int32 >= 0 is a record without the marker. The
// picture bytes are the block's own, written back exactly as they were read
// or made: an EMF, a placeable WMF, or a bitmap file when the block was made
// from one; n = 0 for an empty picture. Bytes that do not decode leave an
// empty picture that keeps them, so the next save writes them back as they
// were; the byte count has kept the record in step.
#pragma once

#include <QByteArray>
#include <QRect>
#include <QSize>

#include <cstdint>
#include <memory>

#include "entity/rectangle.h"
#include "platform/image_files.h"
#include "platform/metafile/metafile.h"

namespace platform {
class Canvas;
}

// The image of a block or picture entity: empty, a metafile or a raster
// picture (BMP, ICO, JPEG). Each keeps the bytes it was made from, so
// storing it again writes the same bytes. A value: copies share the bytes
// and the decode.
class TBlockPicture {
public:
    enum class Kind { Empty, Metafile, Raster };

    TBlockPicture() = default;
    // An empty metafile or picture file gives an empty picture.
    explicit TBlockPicture(platform::Metafile metafile);
    explicit TBlockPicture(platform::PictureFile raster);

    // Metafile bytes (EMF or placeable WMF) first, then a BMP, ICO or JPEG
    // file recognised by its first bytes. False, and an empty picture, for
    // anything else, empty bytes included, and for a picture over what is
    // left of the decode budget of the file the bytes came from (without
    // one, a budget of these bytes alone). A metafile's bitmaps are decoded
    // from that budget when it is played.
    static TBlockPicture FromBytes(const QByteArray& bytes, bool* decoded = nullptr,
                                   const platform::DecodeBudgetPtr& budget = {});
    // Raster bytes of the given kind only (a picture record names its
    // kind); bytes of another raster kind are still taken by their content.
    // Empty on failure. Equal bytes of one kind read within one budget
    // share one decode while a picture holds it, as copies do.
    static TBlockPicture FromRasterBytes(const QByteArray& bytes, platform::PictureKind kind,
                                         bool* decoded = nullptr, const platform::DecodeBudgetPtr& budget = {});
    // An empty picture that keeps stored bytes it could not decode: nothing
    // is drawn, and the record is written back with the same bytes rather
    // than losing the user's picture.
    static TBlockPicture Undecoded(QByteArray bytes);

    Kind GetKind() const { return kind_; }
    bool IsEmpty() const { return kind_ == Kind::Empty; }
    bool IsMetafile() const { return kind_ == Kind::Metafile; }
    bool IsRaster() const { return kind_ == Kind::Raster; }
    const platform::Metafile& Metafile() const { return metafile_; }
    // An empty picture file unless raster.
    const platform::PictureFile& Raster() const;
    // The bytes the picture was made from; for an empty picture the bytes
    // it kept undecoded, if any.
    const QByteArray& Bytes() const;
    bool HasUndecodedBytes() const { return kind_ == Kind::Empty && !undecoded_.isEmpty(); }
    // A raster picture's own size (not a smaller decode's); a metafile's frame
    // at 96 dpi.
    QSize Size() const;
    // A raster picture's image, or the metafile played into a white image of
    // its size (scaled down, proportions kept, to the picture size limits
    // of platform/image_files.h and to at most maxBytes at four bytes a
    // pixel when given); null for an empty picture.
    QImage ToImage(qint64 maxBytes = 0) const;
    // The file bytes of the given raster kind: the picture's own when it is
    // of that kind, otherwise its image encoded (BMP 24-bit, ICO, JPEG).
    // Empty for an empty picture, for PictureKind::None or when encoding
    // failed.
    QByteArray EncodedBytes(platform::PictureKind kind) const;

    // Stretches the picture into dest (logical coordinates of the canvas's
    // present mapping; top-left of the picture at dest's top-left, a negative
    // width or height mirrors).
    void Draw(platform::Canvas& canvas, const QRect& dest) const;

    void Clear() { *this = TBlockPicture(); }
    // Same kind and same bytes (kept undecoded bytes included).
    bool operator==(const TBlockPicture& other) const;

private:
    Kind kind_ = Kind::Empty;
    platform::Metafile metafile_;
    // Shared by copies and by the pictures of equal bytes read within one
    // budget (DecodeBudget::SharedDecode), which holds it weakly.
    std::shared_ptr<const platform::PictureFile> raster_;
    QByteArray undecoded_;
};

class CGraphic : public CRectangle {
public:
    TBlockPicture picture;
    // Library block number; the legend lists blocks numbered 0 or more.
    std::int32_t blockId = 0;

    CGraphic();
    // p1 = corner1, p2 = corner2, p3 = (p1.x, p2.y), p4 = (p2.x, p1.y); the
    // block takes a copy of the picture.
    CGraphic(const TPosition2D& corner1, const TPosition2D& corner2, const TBlockPicture& picture);
    // Attributes, corners, blockId and picture; the type code is the block's.
    CGraphic(const CGraphic& other);
    CGraphic& operator=(const CGraphic& other);
    ~CGraphic() override;

    // Attributes (not typeId), the four corners and blockId; the picture is
    // not copied here (Clone's constructor has copied it).
    void CopyFrom(const CGraphic& source);

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    // The rectangle's comparison and the same picture bytes; blockId is not
    // compared.
    bool IsEqual(const CEntity& other) const override;
    // typeId 18, caption, blockId 0; nothing else (the constructors have set
    // the rectangle's defaults).
    void SetDefaults() override;
    // The picture stretched into the box, turned with it; grips in the
    // outline kind. The erase kind paints the box white and draws no grips.
    void Draw(TDrawMode mode) const override;
    // kind >= 2 translates. Else dragging p2 (or p1) scales the box about
    // the opposite corner by the smaller of the two axis factors; nothing
    // when the box is turned or another point is dragged.
    void MoveGrip(const TDrawMode& mode, const TPosition2D& from, const TPosition2D& to, int kind) override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;

protected:
    // The picture into the box, without pens or grips; the erase kind fills
    // the box white instead.
    void DrawPicture(const TDrawMode& mode) const;
    // n (checked against the bytes left) and the n bytes.
    static QByteArray ReadPictureBytes(platform::BinaryReader& in);
};
