#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "entity/record_marker.h"
#include "platform/binary_file.h"

namespace {

// Every shape of policy the classes use: one marker (-1), several (-4 .. -1),
// markers starting below the base part's (-3, whose -2 and -1 open an older
// record's entity part), and one that refuses markers it does not know.
constexpr TMarkerPolicy kOne{"one", -1};
constexpr TMarkerPolicy kFour{"four", -4};
constexpr TMarkerPolicy kFromMinusThree{"from -3", -3, -3};
constexpr TMarkerPolicy kStrict{"strict", -2, -1, true};

TEST(RecordMarker, EachMarkerSelectsItsLayoutAndUnmarkedRecordsStepBack)
{
    struct Case {
        const TMarkerPolicy& policy;
        std::int32_t marker;
        std::optional<std::int32_t> layout;  // nullopt: refused
        qint64 position;                     // where the base part starts
    } cases[] = {
        {kOne, -1, -1, 4},
        {kOne, 0, kUnmarkedLayout, 0},  // an empty oldest name
        {kOne, 5, kUnmarkedLayout, 0},
        {kOne, -2, -1, 4},  // never written: read as the newest
        {kOne, INT32_MIN, -1, 4},
        {kFour, -1, -1, 4},
        {kFour, -3, -3, 4},
        {kFour, -4, -4, 4},
        {kFour, -9, -4, 4},
        {kFour, INT32_MAX, kUnmarkedLayout, 0},
        {kFromMinusThree, -3, -3, 4},
        {kFromMinusThree, -2, kUnmarkedLayout, 0},
        {kFromMinusThree, -1, kUnmarkedLayout, 0},
        {kFromMinusThree, 0, kUnmarkedLayout, 0},
        {kFromMinusThree, -4, -3, 4},
        {kStrict, -1, -1, 4},
        {kStrict, -2, -2, 4},
        {kStrict, 3, kUnmarkedLayout, 0},
        {kStrict, -3, std::nullopt, 0},
        {kStrict, INT32_MIN, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.policy.what << " marker " << c.marker);
        platform::BinaryWriter out;
        out.WriteInt32(c.marker);
        out.WriteInt32(77);
        platform::BinaryReader in(out.Buffer());
        if (!c.layout) {
            EXPECT_THROW(ReadRecordMarker(in, c.policy), platform::ReadError);
            continue;
        }
        EXPECT_EQ(ReadRecordMarker(in, c.policy), *c.layout);
        EXPECT_EQ(in.Position(), c.position);
    }
}

TEST(RecordMarker, AShortRecordIsAReadError)
{
    platform::BinaryReader in(QByteArray("\xff\xff\xff", 3));
    EXPECT_THROW(ReadRecordMarker(in, kOne), platform::ReadError);
}

}  // namespace
