#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "Services/AudioProcessing/CaptureLivenessTracker.h"
#include "Services/AudioProcessing/SilentInputTracker.h"

namespace nuvlo::audio {
namespace {

TEST(InputTrackerTests, SilentRunsStartAtTheirFirstSilentBufferWhileArmed)
{
    struct Mark {
        double at;
        bool silent;
    };
    struct Case {
        std::vector<Mark> beforeArming;
        std::vector<Mark> marks;
        double readAt;
        std::optional<double> silentFor;
        bool heard;
    };
    const std::vector<Case> cases{
        {{{0, true}}, {}, 5, std::nullopt, false},
        {{}, {{1, true}, {2, true}, {3, false}, {4, true}}, 10, 6, true},
        {{}, {{1, true}, {2, true}}, 7, 6, false},
        {{}, {{1, false}}, 7, std::nullopt, true},
        {{}, {{5, true}}, 2, 0, false}, // a clock that goes back reads 0, never less
    };
    for (const auto& c : cases) {
        double now = 0;
        SilentInputTracker tracker([&now] { return now; });
        for (const auto& mark : c.beforeArming) {
            now = mark.at;
            tracker.markBuffer(mark.silent);
        }
        tracker.arm();
        for (const auto& mark : c.marks) {
            now = mark.at;
            tracker.markBuffer(mark.silent);
        }
        now = c.readAt;
        EXPECT_EQ(tracker.silentDuration(), c.silentFor) << c.marks.size();
        EXPECT_EQ(tracker.hasHeardSignal(), c.heard) << c.marks.size();
        tracker.disarm();
        EXPECT_EQ(tracker.silentDuration(), std::nullopt);
        EXPECT_FALSE(tracker.hasHeardSignal());
    }
}

TEST(InputTrackerTests, LivenessCountsFromArmingUntilTheFirstBufferAndForgetsMarksWhileDisarmed)
{
    double now = 10;
    CaptureLivenessTracker tracker([&now] { return now; });
    tracker.markActivity();
    EXPECT_EQ(tracker.secondsSinceActivity(), std::nullopt);
    tracker.arm();
    EXPECT_FALSE(tracker.hasReceivedActivity());
    now = 12.5;
    EXPECT_EQ(tracker.secondsSinceActivity(), 2.5);
    tracker.markActivity();
    now = 13;
    EXPECT_TRUE(tracker.hasReceivedActivity());
    EXPECT_EQ(tracker.secondsSinceActivity(), 0.5);
    now = 1;
    EXPECT_EQ(tracker.secondsSinceActivity(), 0);
    tracker.disarm();
    EXPECT_EQ(tracker.secondsSinceActivity(), std::nullopt);
    EXPECT_FALSE(tracker.hasReceivedActivity());
}

} // namespace
} // namespace nuvlo::audio
