// The one conversion of a duration from outside into a clock value: every number a peer may send
// comes out within its use's bounds, whole seconds exactly and a fraction to the tick.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Runtime/BoundedSeconds.h"
#include "Support/OutsideNumbers.h"

namespace nuvlo::runtime {
namespace {

using namespace std::chrono_literals;

TEST(BoundedSeconds, EveryNumberFromOutsideComesOutWithinItsBounds)
{
    constexpr Duration shortest = 5s;
    constexpr Duration day = longestOutsideDuration;
    EXPECT_EQ(day, 24h);
    for (const auto& number : testing::outsideNumbers()) {
        SCOPED_TRACE(number.text);
        const auto value = json::parse(number.text);
        const double asDouble = value.to_number<double>();
        const Duration fromDouble = boundedSeconds(asDouble, shortest);
        EXPECT_TRUE(fromDouble >= shortest && fromDouble <= day) << fromDouble.count();
        if (asDouble > 86'400) {
            EXPECT_EQ(fromDouble, day);
        } else if (asDouble < 5) {
            EXPECT_EQ(fromDouble, shortest);
        }
        if (const auto whole = json::integerValue<std::int64_t>(value)) {
            EXPECT_EQ(boundedSeconds(*whole, shortest), fromDouble);
        }
        if (const auto whole = json::integerValue<std::uint64_t>(value)) {
            EXPECT_EQ(boundedSeconds(*whole, shortest), fromDouble);
        }
    }
    struct Case {
        double seconds;
        Duration expected;
    };
    constexpr double infinity = std::numeric_limits<double>::infinity();
    for (const auto& [seconds, expected] : {Case{std::nan(""), shortest}, Case{infinity, day}, Case{-infinity, shortest},
                                            Case{7.25, 7250ms}, Case{86'399.5, day - 500ms}, Case{86'400, day}}) {
        EXPECT_EQ(boundedSeconds(seconds, shortest), expected) << seconds;
    }
    EXPECT_EQ(boundedSeconds(std::int64_t(86'399), shortest), day - 1s);
    EXPECT_EQ(boundedSeconds(std::numeric_limits<std::int64_t>::min(), shortest), shortest);
    EXPECT_EQ(boundedSeconds(std::numeric_limits<std::uint64_t>::max(), shortest), day);
    // Without a lower bound of its own, a duration is at least none.
    EXPECT_EQ(boundedSeconds(-3), Duration::zero());
    EXPECT_EQ(boundedSeconds(0.5), 500ms);
}

} // namespace
} // namespace nuvlo::runtime
