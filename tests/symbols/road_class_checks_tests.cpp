// The road symbols in the shared table of entity class checks.
#include "class_checks.h"
#include "symbols/entities/crossroad.h"
#include "symbols/entities/railway.h"
#include "symbols/entities/road_line.h"
#include "symbols/entities/t_junction.h"

namespace {

using Points = std::vector<TPosition2D>;

// Takes the entity by value and moves it to the heap as a T, not as a CEntity, so the concrete
// class is kept behind the base pointer. The pen is 3 wide unless the caller asks otherwise.
template <class T>
std::unique_ptr<CEntity> Filled(T e, int penWidth = 3)
{
    e.SetBrushColor(0x0000FF);
    e.SetBrushStyle(0);
    e.SetPenWidth(penWidth);
    return std::make_unique<T>(std::move(e));
}

constexpr auto kHighlightOnly = classchecks::TXorRestore::Highlight;

// The coordinate pair in a road or junction row lies 4 off a centre line, for example y = -96
// beside the segment at y = -100, or 96 beside 92. The railway's pair lies on its line instead.
// Moving a specimen therefore means moving its pair as well.
const classchecks::TEntitySample kRoadSymbols[] = {
    {"CDBLineArc", [] { return std::unique_ptr<CEntity>(new CDBLineArc(Points{{-150, -100}, {50, -100}, {50, 100}, {150, 150}}, 30.0)); },
     {-100.0, -96.0}, false, kHighlightOnly},
    {"CDBLineArc_filled", [] { return Filled(CDBLineArc(Points{{-150, -100}, {50, -100}, {50, 100}}, 30.0)); },
     {-100.0, -104.0}, false, kHighlightOnly},
    {"CDBLineArc_straight", [] { return std::unique_ptr<CEntity>(new CDBLineArc(Points{{-100, 0}, {100, 0}}, 8.0)); },
     {0.0, 4.0}},
    {"CDBCross", [] { return Filled(CDBCross(Points{{-100, 0}, {0, 100}, {0, 0}, {100, 0}, {0, -100}})); },
     {-50.0, 4.0}, false, kHighlightOnly},
    {"CDBThreefork", [] { return Filled(CDBThreefork(Points{{-100, 92}, {100, 92}, {0, 92}, {0, -100}})); },
     {-50.0, 96.0}, false, kHighlightOnly},
    {"CTielu", [] { return std::unique_ptr<CEntity>(new CTielu(Points{{-100, 0}, {100, 0}, {100, 100}})); },
     {-50.0, 0.0}, false, kHighlightOnly},
};

}  // namespace

ENTITY_CLASS_CHECKS(RoadSymbols, kRoadSymbols);

TEST(RoadSymbols, FactoryMakesEachClassWithItsCaption)
{
    ExpectFactoryAndListRoundTrip<CTielu>(EtTielu, QStringLiteral("铁路"), CTielu(Points{{0, 0}, {50, 0}}));
    // The three codes go through the same checks: what the factory makes must report the requested
    // code both ways, carry the caption for it, and equal its own clone.
    for (const int code : {int(EtDBLineArc), int(EtDBCross), int(EtDBThreefork)}) {
        const std::unique_ptr<CEntity> made = CreateEntityByType(code);
        // An ASSERT, because the checks after it dereference the pointer.
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetTypeId(), code);
        EXPECT_EQ(made->name, EntityCaption(code));
        EXPECT_EQ(made->ClassTypeCode(), code);
        EXPECT_TRUE(made->Clone()->IsEqual(*made));
    }
}
