#include <gtest/gtest.h>

#include "entity/entity.h"
#include "entity/entity_factory.h"

namespace {

// Every class of the general entity model is registered and made with its
// own code and caption; the symbol classes come later.
TEST(EntityRegistry, EveryGeneralClassIsMadeByItsCode)
{
    for (const int code : {2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 15, 18, 20, 21, 23, 24}) {
        const std::unique_ptr<CEntity> made = CreateEntityByType(code);
        ASSERT_NE(made, nullptr) << code;
        EXPECT_EQ(made->GetTypeId(), code);
        EXPECT_EQ(made->name, EntityCaption(code)) << code;
        EXPECT_TRUE(made->Clone()->IsEqual(*made)) << code;
    }
}

}  // namespace
