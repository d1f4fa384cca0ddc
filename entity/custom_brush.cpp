/*
 * Builds, copies, compares and stores a fill pattern made of drawing entities. Entities enter a
 * brush either as clones, through AddClones and CopyFrom, or freshly read from a record by Load,
 * so two brushes never hold the same object. The constructors rely on AddClones and Clone relies
 * on CopyFrom. Save and Load must keep the same field order, so a change to one needs the same
 * change in the other.
 */
#include "entity/custom_brush.h"

#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"

TKvCusBrush::TKvCusBrush() = default;

TKvCusBrush::TKvCusBrush(std::span<const CEntity* const> entities)
{
    AddClones(entities);
}

TKvCusBrush::TKvCusBrush(std::span<const std::unique_ptr<CEntity>> entities)
{
    AddClones(entities);
}

// Defined here, where CEntity is a complete type: the header only forward-declares it, and
// destroying the pattern's unique_ptrs needs the full class.
TKvCusBrush::~TKvCusBrush() = default;

void TKvCusBrush::ResetColors()
{
    foreground = platform::kBlack;
    background = platform::kWhite;
}

void TKvCusBrush::AddClones(std::span<const CEntity* const> entities)
{
    ResetColors();
    pattern.reserve(pattern.size() + entities.size());
    for (const CEntity* entity : entities)
        pattern.push_back(entity->Clone());
}

void TKvCusBrush::AddClones(std::span<const std::unique_ptr<CEntity>> entities)
{
    ResetColors();
    pattern.reserve(pattern.size() + entities.size());
    for (const std::unique_ptr<CEntity>& entity : entities)
        pattern.push_back(entity->Clone());
}

std::vector<std::unique_ptr<CEntity>> TKvCusBrush::ClonePattern() const
{
    std::vector<std::unique_ptr<CEntity>> clones;
    clones.reserve(pattern.size());
    for (const std::unique_ptr<CEntity>& entity : pattern)
        clones.push_back(entity->Clone());
    return clones;
}

std::unique_ptr<TKvCusBrush> TKvCusBrush::Clone() const
{
    auto copy = std::make_unique<TKvCusBrush>();
    copy->CopyFrom(*this);
    return copy;
}

void TKvCusBrush::CopyFrom(const TKvCusBrush& other)
{
    // Copying a brush onto itself must stop here, or clear() below would destroy the very entities
    // about to be cloned.
    if (&other == this)
        return;
    // The colours travel with the pattern: every entity copy, clipboard copy
    // and undo snapshot goes through here and must keep the background.
    foreground = other.foreground;
    background = other.background;
    pattern.clear();
    pattern.reserve(other.pattern.size());
    for (const std::unique_ptr<CEntity>& entity : other.pattern)
        pattern.push_back(entity->Clone());
}

bool TKvCusBrush::IsEqual(const TKvCusBrush& other) const
{
    if (pattern.size() != other.pattern.size())
        return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const CEntity* a = pattern[i].get();
        const CEntity* b = other.pattern[i].get();
        // With at least one side null, a != b holds unless both are, so two nulls match and a null
        // never equals an entity.
        if (!a || !b) {
            if (a != b)
                return false;
        } else if (!a->IsEqual(*b)) {
            return false;
        }
    }
    return true;
}

void TKvCusBrush::Save(platform::BinaryWriter& out) const
{
    out.WriteInt32(0);
    out.WriteUInt32(foreground);
    out.WriteUInt32(background);
    out.WriteInt32(std::int32_t(pattern.size()));
    for (const std::unique_ptr<CEntity>& entity : pattern)
        WriteEntityWithType(out, *entity);
}

void TKvCusBrush::Load(platform::BinaryReader& in)
{
    in.ReadInt32();  // version: every stored value reads like 0
    foreground = in.ReadUInt32();
    background = in.ReadUInt32();
    const std::int32_t n = in.ReadInt32();
    if (n <= 0)
        return;
    // Checked before the count reaches reserve, which would otherwise request memory for whatever
    // number the record holds.
    CheckEntityCount(in, n, "custom brush pattern count");
    // Loading appends: with 2 entities present and n = 3, room is made for 5.
    pattern.reserve(pattern.size() + size_t(n));
    for (std::int32_t i = 0; i < n; ++i)
        pattern.push_back(ReadEntityWithType(in));
}
