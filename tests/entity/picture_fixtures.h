// Pictures, records and a drawing sheet shared by the block and picture
// entity tests.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cmath>
#include <cstdlib>
#include <string>

#include "entity/graphic_block.h"
#include "entity/rectangle.h"
#include "geometry/draw_mode.h"
#include "platform/binary_file.h"
#include "platform/canvas.h"
#include "platform/image_files.h"
#include "platform/metafile/metafile.h"
#include "platform/metafile/metafile_canvas.h"
#include "platform/metafile/metafile_writers.h"
#include "support/string_records.h"

namespace picture_fixtures {

inline constexpr QRgb kRed = 0xFFFF0000;
inline constexpr QRgb kBlue = 0xFF0000FF;
inline constexpr QRgb kGreen = 0xFF00A000;
inline constexpr QRgb kYellow = 0xFFFFFF00;
inline constexpr QRgb kWhite = 0xFFFFFFFF;

// The colour of a picture quadrant at fractions (u across, v down).
inline QRgb QuadrantColour(double u, double v)
{
    if (v < 0.5)
        return u < 0.5 ? kRed : kBlue;
    return u < 0.5 ? kGreen : kYellow;
}

// Red top-left, blue top-right, green bottom-left, yellow bottom-right: any
// turn or mirror of the picture shows in which corner a colour lands.
inline QImage QuadrantImage(int w = 40, int h = 20)
{
    QImage image(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, QuadrantColour((x + 0.5) / w, (y + 0.5) / h));
    return image;
}

// The same four quadrants recorded as rectangle fills.
inline void RecordQuadrants(platform::MetafileCanvas& canvas, int w, int h)
{
    const int hw = w / 2, hh = h / 2;
    const struct {
        QRect rect;
        QRgb colour;
    } fills[] = {{QRect(0, 0, hw, hh), kRed},
                 {QRect(hw, 0, w - hw, hh), kBlue},
                 {QRect(0, hh, hw, h - hh), kGreen},
                 {QRect(hw, hh, w - hw, h - hh), kYellow}};
    for (const auto& f : fills) {
        platform::Brush brush;
        brush.color = platform::RGBColour(qRed(f.colour), qGreen(f.colour), qBlue(f.colour));
        canvas.FillRect(f.rect, brush);
    }
}

inline QByteArray QuadrantEmf(int w = 40, int h = 20)
{
    platform::MetafileCanvas canvas(w, h);
    RecordQuadrants(canvas, w, h);
    return platform::WriteEnhancedMetafile(canvas);
}

// A placeable Windows metafile.
inline QByteArray QuadrantWmf(int w = 40, int h = 20)
{
    platform::MetafileCanvas canvas(w, h);
    RecordQuadrants(canvas, w, h);
    return platform::WritePlaceableMetafile(canvas);
}

inline TBlockPicture MetafilePicture(const QByteArray& emf = QuadrantEmf())
{
    return TBlockPicture(platform::Metafile::FromBytes(emf));
}

inline TBlockPicture RasterPicture(platform::PictureKind kind, const QImage& image = QuadrantImage())
{
    return TBlockPicture(platform::PictureFile::FromImage(image, kind));
}

inline bool NearColour(QRgb a, QRgb b, int tolerance)
{
    return std::abs(qRed(a) - qRed(b)) <= tolerance && std::abs(qGreen(a) - qGreen(b)) <= tolerance &&
           std::abs(qBlue(a) - qBlue(b)) <= tolerance;
}

inline std::string ColourText(QRgb c)
{
    return QString::asprintf("#%06x", c & 0xFFFFFF).toStdString();
}

// A white 200 x 200 sheet where one drawing millimetre is one pixel and the
// drawing origin is at the centre.
struct Sheet {
    platform::ImageCanvas canvas{200, 200};

    TDrawMode Mode(int kind)
    {
        TDrawMode mode;
        mode.Init(&canvas, kind, 96 / 25.4, 1.0, 100, 100, 0, 0);
        return mode;
    }
    QRgb At(const TPosition2D& p)
    {
        TDrawMode mode = Mode(DrawNormal);
        const TPosition2D d = mode.DocToDevice(p);
        return canvas.Image().pixel(int(std::floor(d.x)), int(std::floor(d.y)));
    }
    int NonWhitePixels() const
    {
        int n = 0;
        const QImage& image = canvas.Image();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) != 0xFFFFFF;
        return n;
    }
};

// The point at fractions u (along p1 -> p4) and v (along p1 -> p3) of a box.
inline TPosition2D BoxPoint(const CRectangle& box, double u, double v)
{
    return box.p1 + (box.p4 - box.p1) * u + (box.p3 - box.p1) * v;
}

// The picture's quadrants at the quadrant centres of the box, and white
// just outside each edge.
inline void ExpectQuadrantsInBox(Sheet& sheet, const CRectangle& box, int tolerance, const std::string& what)
{
    for (const double u : {0.25, 0.75}) {
        for (const double v : {0.25, 0.75}) {
            const QRgb got = sheet.At(BoxPoint(box, u, v));
            const QRgb want = QuadrantColour(u, v);
            EXPECT_TRUE(NearColour(got, want, tolerance))
                << what << " at (" << u << ", " << v << "): " << ColourText(got) << " instead of "
                << ColourText(want);
        }
    }
    for (const auto& [u, v] : {std::pair{-0.15, 0.5}, {1.15, 0.5}, {0.5, -0.3}, {0.5, 1.3}}) {
        const QRgb got = sheet.At(BoxPoint(box, u, v));
        EXPECT_EQ(got, kWhite) << what << " outside at (" << u << ", " << v << "): " << ColourText(got);
    }
}

// Entity record layout -2 by hand: marker, name, type code, pen colour, pen
// style, pen width, brush style, brush colour, layer, no custom brush.
inline void WriteEntityPart(platform::BinaryWriter& out, const QString& name, int typeId, int layer = 0)
{
    out.WriteInt32(-2);
    support::WriteUString(out, name);
    for (const std::int32_t v : {typeId, 0x0000FF, 0, 2, 1, 0, layer})
        out.WriteInt32(v);
    out.WriteInt32(0);
}

// The oldest entity record: narrow name and the seven fields, no marker.
inline void WriteOldestEntityPart(platform::BinaryWriter& out, const QByteArray& narrowName, int typeId)
{
    support::WriteStdStringValue(out, narrowName);
    for (const std::int32_t v : {typeId, 0x0000FF, 0, 2, 1, 0, 0})
        out.WriteInt32(v);
}

inline void WriteCorners(platform::BinaryWriter& out, const TPosition2D& a, const TPosition2D& b)
{
    for (const TPosition2D& p : {a, b, TPosition2D(a.x, b.y), TPosition2D(b.x, a.y)}) {
        out.WriteDouble(p.x);
        out.WriteDouble(p.y);
    }
}

// The rectangle record: its marker, the entity part (layout -2), corners.
inline void WriteRectanglePart(platform::BinaryWriter& out, const QString& name, int typeId, const TPosition2D& a,
                               const TPosition2D& b)
{
    out.WriteInt32(-1);
    WriteEntityPart(out, name, typeId);
    WriteCorners(out, a, b);
}

inline void WriteBytesWithCount(platform::BinaryWriter& out, const QByteArray& bytes)
{
    out.WriteInt32(std::int32_t(bytes.size()));
    out.WriteBytes(bytes);
}

}  // namespace picture_fixtures
