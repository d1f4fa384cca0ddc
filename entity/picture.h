// The picture entity: a bitmap or icon (or JPEG) shown in a box of the
// drawing and stored inside the drawing as the bytes of its picture file.
//
// It is a block (entity/graphic_block.h) with a file extension that names
// the form the picture is stored in, compared without regard to case:
// ".bmp" a bitmap file, ".ico" an icon file, ".jpg" or ".jpeg" a JPEG file.
// A picture already held in that form is written back byte for byte; any
// other is encoded into it. With any other extension nothing is stored.
//
// Record (layout -2): int32 marker -2, the rectangle record (not the
// block's), int32 blockId, fileExt as a text record, int32 n, n bytes.
// Layout -1 has fileExt as a narrow text record; a first int32 >= 0 is the
// layout -1 record without its marker, and a marker below -2 is read as -2.
// Bytes that do not decode (or stored under another extension) leave an
// empty picture that keeps them, written back unchanged by the next save;
// the reading goes on.
#pragma once

#include <QString>

#include "entity/graphic_block.h"

class CPicture : public CGraphic {
public:
    QString fileExt;

    CPicture();
    // The picture is copied; the box runs from corner1 to the right and
    // down, as large as fits the dragged box's width and height with the
    // picture's proportions. A picture without pixels keeps the dragged
    // box's size.
    CPicture(const TPosition2D& corner1, const TPosition2D& corner2, const TBlockPicture& picture,
             const QString& fileExt);
    // Attributes, corners, blockId, fileExt and picture; the type code is
    // the picture's.
    CPicture(const CPicture& other);
    CPicture& operator=(const CPicture& other);
    ~CPicture() override;

    // The block's CopyFrom, then fileExt; the picture is not copied here.
    void CopyFrom(const CPicture& source);

    // The raster kind fileExt names (case ignored); None when nothing is
    // stored.
    platform::PictureKind StoredKind() const;

    std::unique_ptr<CEntity> Clone() const override;
    int ClassTypeCode() const override;
    // typeId 20, caption, blockId -1; nothing else.
    void SetDefaults() override;
    // The outline only in the XOR highlight kind, else the block's drawing.
    void Draw(TDrawMode mode) const override;
    void Save(platform::BinaryWriter& out) const override;
    void Load(platform::BinaryReader& in) override;
};
