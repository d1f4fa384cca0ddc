// Loads another entity's record into an entity in place, as a file read
// over it would: the remembered-data tests' change behind its back.
#pragma once

#include "entity/entity.h"
#include "platform/binary_file.h"

inline void LoadRecordOf(CEntity& e, const CEntity& other)
{
    platform::BinaryWriter out;
    other.Save(out);
    platform::BinaryReader in(out.TakeBuffer());
    e.Load(in);
}
