// Checks every entity class passes: the factory makes its default entity for
// its type code, and a sample survives a list (type code, then the record).
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "entity/entity.h"
#include "entity/entity_factory.h"
#include "platform/binary_file.h"
#include "test_support.h"

template <typename Entity>
void ExpectFactoryAndListRoundTrip(int code, const QString& caption, const Entity& sample)
{
    const std::unique_ptr<CEntity> made = CreateEntityByType(code);
    ASSERT_NE(dynamic_cast<Entity*>(made.get()), nullptr);
    EXPECT_TRUE(made->IsEqual(Entity()));
    EXPECT_EQ(EntityCaption(code), caption);

    platform::BinaryWriter out;
    WriteEntityWithType(out, sample);
    platform::BinaryWriter head;
    head.WriteInt32(code);
    head.WriteInt32(-1);
    EXPECT_EQ(out.Buffer().left(8), head.Buffer());
    platform::BinaryReader in(out.Buffer());
    const std::unique_ptr<CEntity> read = ReadEntityWithType(in);
    ASSERT_NE(dynamic_cast<Entity*>(read.get()), nullptr);
    EXPECT_TRUE(read->IsEqual(sample));
    EXPECT_TRUE(in.AtEnd());
}
