// Shared helpers of the road, junction and railway tests.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>

#include <memory>
#include <vector>

#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/polyline.h"
#include "platform/binary_file.h"

namespace roadtests {

using Points = std::vector<TPosition2D>;

inline void ExpectPoint(const TPosition2D& actual, const TPosition2D& expected, double tol = 1e-5)
{
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

inline void ExpectVertices(const std::vector<TPosition2D>& actual, const Points& expected, double tol = 1e-5)
{
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "vertex " << i);
        ExpectPoint(actual[i], expected[i], tol);
    }
}

// The double line's record assembled from its parts: marker, the polyline
// record of the entity's attributes and vertices, then the width and the
// flags the marker's layout holds. Marker 0 stands for the oldest layout.
inline QByteArray DoubleLineRecord(const CEntity& attributes, const Points& vertices, double width, int marker,
                                   bool closed, bool startCap, bool endCap)
{
    platform::BinaryWriter out;
    if (marker < 0) {
        out.WriteInt32(marker);
        CBreakLine polyline(vertices);
        polyline.CopyAttributes(attributes);
        polyline.typeId = attributes.typeId;
        polyline.Save(out);
    } else {
        // The oldest layout: no marker anywhere; an empty narrow name and
        // the seven attribute fields, then the vertices.
        out.WriteInt32(0);
        for (const std::int32_t v : {attributes.typeId, std::int32_t(attributes.penColor), attributes.penStyle,
                                     attributes.penWidth, attributes.brushStyle, std::int32_t(attributes.brushColor),
                                     attributes.layer})
            out.WriteInt32(v);
        out.WriteInt32(std::int32_t(vertices.size()));
        for (const TPosition2D& v : vertices) {
            out.WriteDouble(v.x);
            out.WriteDouble(v.y);
        }
    }
    out.WriteDouble(width);
    if (marker < 0) {
        out.WriteByte(closed ? 1 : 0);
        out.WriteByte(startCap ? 1 : 0);
    }
    if (marker < -1)
        out.WriteByte(endCap ? 1 : 0);
    return out.Buffer();
}

inline QByteArray Int32Bytes(std::int32_t v)
{
    platform::BinaryWriter out;
    out.WriteInt32(v);
    return out.Buffer();
}

inline QByteArray DoubleBytes(double v)
{
    platform::BinaryWriter out;
    out.WriteDouble(v);
    return out.Buffer();
}

inline QByteArray SaveBytes(const CEntity& e)
{
    platform::BinaryWriter out;
    e.Save(out);
    return out.Buffer();
}

// A fresh entity of the code reads the record (no type code in front).
inline std::unique_ptr<CEntity> LoadRecord(int code, const QByteArray& bytes, bool* atEnd = nullptr)
{
    std::unique_ptr<CEntity> e = CreateEntityByType(code);
    platform::BinaryReader in(bytes);
    e->Load(in);
    if (atEnd)
        *atEnd = in.AtEnd();
    return e;
}

}  // namespace roadtests
