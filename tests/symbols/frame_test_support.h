// Shared by the tests of the beam, portal frame, scissor brace and break
// symbol: records refused inside a whole drawing, and point comparisons.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtEndian>

#include <cmath>
#include <cstdint>
#include <memory>

#include "document/drawing.h"
#include "geometry/draw_mode.h"
#include "pixel_probes.h"
#include "platform/canvas.h"
#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"
#include "platform/read_error.h"

namespace frametest {

inline void ExpectPoint(const TPosition2D& actual, const TPosition2D& expected, double tolerance = 1e-9)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// pxPerMm device pixels to the drawing millimetre, y up, the drawing's
// origin at (originX, originY).
inline TDrawMode ZoomMode(platform::Canvas* canvas, int kind, double pxPerMm, double originX, double originY)
{
    TDrawMode mode = pixelprobes::PixelMode(canvas, kind, originX, originY);
    mode.scale = 1.0 / pxPerMm;
    return mode;
}

// Any pixel other than white within `reach` pixels of the drawing point.
inline bool InkNear(const QImage& image, const TDrawMode& mode, const TPosition2D& p, int reach = 1)
{
    const TPosition2D d = mode.DocToDevice(p);
    const int cx = int(std::lround(d.x)), cy = int(std::lround(d.y));
    for (int y = cy - reach; y <= cy + reach; ++y)
        for (int x = cx - reach; x <= cx + reach; ++x)
            if (image.valid(x, y) && image.pixel(x, y) != pixelprobes::kWhiteRgb)
                return true;
    return false;
}

inline QRgb PixelAt(const QImage& image, const TDrawMode& mode, const TPosition2D& p)
{
    const TPosition2D d = mode.DocToDevice(p);
    return image.pixel(int(std::lround(d.x)), int(std::lround(d.y)));
}

inline QByteArray RecordBytes(const CEntity& entity)
{
    platform::BinaryWriter out;
    entity.Save(out);
    return out.Buffer();
}

// A drawing file holding a line, the entity and another line, with the
// entity's record marker replaced: the drawing reader must refuse it (and
// read it when the marker is left alone).
inline void ExpectDrawingReadsOnlyWithMarker(std::unique_ptr<CEntity> entity, std::int32_t badMarker)
{
    platform::BinaryWriter typed;
    WriteEntityWithType(typed, *entity);
    const QByteArray record = typed.Buffer();

    Tpmtgra source;
    source.AddEntity(CreateEntityByType(EtLine));
    source.AddEntity(std::move(entity));
    source.AddEntity(CreateEntityByType(EtLine));
    platform::BinaryWriter file;
    source.WriteFileRecord(file);
    QByteArray bytes = file.Buffer();
    const qsizetype at = bytes.indexOf(record);
    ASSERT_GE(at, 0);

    {
        Tpmtgra read;
        platform::BinaryReader in(bytes);
        ASSERT_NO_THROW(read.ReadFileRecord(in));
        EXPECT_EQ(read.GetCount(), 3);
    }
    const std::int32_t le = qToLittleEndian(badMarker);
    bytes.replace(at + 4, 4, QByteArray(reinterpret_cast<const char*>(&le), 4));
    Tpmtgra read;
    platform::BinaryReader in(bytes);
    EXPECT_THROW(read.ReadFileRecord(in), platform::ReadError);
}

}  // namespace frametest
