// Small entity classes for the tests of the entity base, its record and the
// factory, standing in for the real shapes.
#pragma once

#include <QString>

#include <memory>

#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "entity/record_marker.h"
#include "platform/binary_file.h"

namespace probe {

// ProbeShape's codes: it and its derived class borrow two factory codes while
// a test registers them with ScopedEntityCreator.
inline constexpr int kShapeCode = EtLine;
inline constexpr int kMarkedCode = EtRectangle;

// Instances alive, to see who deletes what.
inline int g_alive = 0;

class ProbeShape : public CEntity {
public:
    TPosition2D point;

    ProbeShape()
    {
        ++g_alive;
        ProbeShape::SetDefaults();
    }
    ProbeShape(const ProbeShape& other) : CEntity(other), point(other.point) { ++g_alive; }
    ~ProbeShape() override { --g_alive; }

    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<ProbeShape>(*this); }
    bool IsEqual(const CEntity& other) const override
    {
        const auto* o = dynamic_cast<const ProbeShape*>(&other);
        return o && CEntity::IsEqual(other) && point == o->point;
    }
    void SetDefaults() override
    {
        CEntity::SetDefaults();
        typeId = kShapeCode;
        name = QStringLiteral("探针");
        point = TPosition2D();
    }
    void Draw(TDrawMode) const override {}

    // Marker -1, the base record, the point.
    void Save(platform::BinaryWriter& out) const override
    {
        out.WriteInt32(-1);
        CEntity::Save(out);
        point.Save(out);
    }
    void Load(platform::BinaryReader& in) override
    {
        ReadRecordMarker(in, {"probe", -1});
        CEntity::Load(in);
        point.Load(in);
    }
};

class ProbeMarked : public ProbeShape {
public:
    std::int32_t weight = 0;

    ProbeMarked() { ProbeMarked::SetDefaults(); }
    ProbeMarked(const ProbeMarked& other) : ProbeShape(other), weight(other.weight) {}

    std::unique_ptr<CEntity> Clone() const override { return std::make_unique<ProbeMarked>(*this); }
    bool IsEqual(const CEntity& other) const override
    {
        const auto* o = dynamic_cast<const ProbeMarked*>(&other);
        return o && ProbeShape::IsEqual(other) && weight == o->weight;
    }
    void SetDefaults() override
    {
        ProbeShape::SetDefaults();
        typeId = kMarkedCode;
        name = QStringLiteral("子探针");
        weight = 7;
    }
    void Save(platform::BinaryWriter& out) const override
    {
        out.WriteInt32(-1);
        ProbeShape::Save(out);
        out.WriteInt32(weight);
    }
    void Load(platform::BinaryReader& in) override
    {
        ReadRecordMarker(in, {"probe", -1});
        ProbeShape::Load(in);
        weight = in.ReadInt32();
    }
};

// Registers both probe classes for the life of a test.
class ProbeRegistration {
public:
    ProbeRegistration()
        : shape_(kShapeCode, &MakeDefaultEntity<ProbeShape>), marked_(kMarkedCode, &MakeDefaultEntity<ProbeMarked>)
    {
    }

private:
    ScopedEntityCreator shape_;
    ScopedEntityCreator marked_;
};

inline std::unique_ptr<ProbeShape> MakeShape(double x, double y)
{
    auto shape = std::make_unique<ProbeShape>();
    shape->point = TPosition2D(x, y);
    return shape;
}

// A brush holding clones of one probe shape at (x, y).
inline std::unique_ptr<TKvCusBrush> MakeBrush(double x, double y, platform::TColor fore, platform::TColor back)
{
    const std::unique_ptr<ProbeShape> shape = MakeShape(x, y);
    const CEntity* entities[] = {shape.get()};
    auto brush = std::make_unique<TKvCusBrush>(entities);
    brush->foreground = fore;
    brush->background = back;
    return brush;
}

}  // namespace probe
