// The one conversion of a duration from outside into a clock value: every whole number a peer may
// send comes out within its use's bounds, exactly where it lies inside them.
#include <limits>

#include <gtest/gtest.h>

#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Runtime/BoundedSeconds.h"
#include "Support/OutsideNumbers.h"

namespace nuvlo::runtime {
namespace {

using namespace std::chrono_literals;

// What the conversion must give for `seconds` within [5 s, a day].
template <typename T>
Duration expectedWithinFiveSecondsAndADay(T seconds)
{
    if (seconds < T(5))
        return 5s;
    if (seconds > T(86'400))
        return longestOutsideDuration;
    return std::chrono::seconds(static_cast<std::int64_t>(seconds));
}

TEST(BoundedSeconds, EveryNumberFromOutsideComesOutWithinItsBounds)
{
    constexpr Duration shortest = 5s;
    constexpr Duration day = longestOutsideDuration;
    EXPECT_EQ(day, 24h);
    for (const auto& number : testing::outsideNumbers()) {
        SCOPED_TRACE(number.text);
        const auto value = json::parse(number.text);
        if (const auto whole = json::integerValue<std::int64_t>(value)) {
            EXPECT_EQ(boundedSeconds(*whole, shortest), expectedWithinFiveSecondsAndADay(*whole));
        }
        if (const auto whole = json::integerValue<std::uint64_t>(value)) {
            EXPECT_EQ(boundedSeconds(*whole, shortest), expectedWithinFiveSecondsAndADay(*whole));
        }
    }
    EXPECT_EQ(boundedSeconds(std::int64_t(86'399), shortest), day - 1s);
    EXPECT_EQ(boundedSeconds(std::int32_t(86'400), shortest), day);
    EXPECT_EQ(boundedSeconds(std::numeric_limits<std::int64_t>::min(), shortest), shortest);
    EXPECT_EQ(boundedSeconds(std::numeric_limits<std::uint64_t>::max(), shortest), day);
    // Without a lower bound of its own, a duration is at least none.
    EXPECT_EQ(boundedSeconds(-3), Duration::zero());
}

} // namespace
} // namespace nuvlo::runtime
