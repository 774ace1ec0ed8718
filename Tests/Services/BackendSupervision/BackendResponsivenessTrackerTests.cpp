#include <gtest/gtest.h>

#include "Services/BackendSupervision/BackendResponsivenessTracker.h"

namespace nuvlo {
namespace {

using Event = BackendResponsivenessTracker::Event;
using Kind = Event::Kind;

struct Probe {
    double at;
    bool healthy;
    std::optional<Event> expected;
};

void play(BackendResponsivenessTracker& tracker, const std::vector<Probe>& probes)
{
    for (const auto& probe : probes) {
        SCOPED_TRACE(::testing::Message() << "probe at " << probe.at);
        EXPECT_EQ(tracker.record(probe.healthy, probe.at), probe.expected);
    }
}

TEST(BackendResponsivenessTrackerTests, NeverHealthyBackendIsNeverOfferedNorRestarted)
{
    BackendResponsivenessTracker tracker;
    for (double t = 0; t < 2000; t += 5)
        EXPECT_EQ(tracker.record(false, t), std::nullopt);
    EXPECT_FALSE(tracker.unresponsiveSince);
}

TEST(BackendResponsivenessTrackerTests, SilenceStartsTheClockThenOffersThenRestarts)
{
    BackendResponsivenessTracker tracker;
    play(tracker, {
        {0, true, std::nullopt},
        {5, false, std::nullopt},     // clock starts
        {15, false, std::nullopt},    // 10 s of silence
        {20, false, Event{Kind::offerRestart, 15}},
        {25, false, std::nullopt},    // offered already
        {65, false, Event{Kind::restartAutomatically, 60}},
    });
}

TEST(BackendResponsivenessTrackerTests, AnswerAfterOfferIsReportedOnceAndClearsTheSilence)
{
    BackendResponsivenessTracker tracker;
    play(tracker, {
        {0, true, std::nullopt},
        {5, false, std::nullopt},
        {20, false, Event{Kind::offerRestart, 15}},
        {25, true, Event{Kind::answeredAfterOffer}},
        {30, true, std::nullopt},
        {35, false, std::nullopt},
    });
    EXPECT_EQ(tracker.unresponsiveSince, 35);
    EXPECT_FALSE(tracker.lastOfferAt);
}

TEST(BackendResponsivenessTrackerTests, FourthRestartInsideTheWindowBecomesAnOfferAtMostEveryFiveMinutes)
{
    BackendResponsivenessTracker tracker;
    tracker.record(true, 0);
    // Three silences of 60 s, each restarted automatically; a restart clears the silence.
    double t = 0;
    for (int i = 0; i < 3; ++i) {
        tracker.record(false, t += 5);
        EXPECT_EQ(tracker.record(false, t += 60), (Event{Kind::restartAutomatically, 60})) << i;
        tracker.clearSilence();
    }
    ASSERT_EQ(t, 195);
    tracker.record(false, 200);
    play(tracker, {
        {215, false, Event{Kind::offerRestart, 15}},
        {260, false, std::nullopt},   // 60 s, but no restart allowed and offered 45 s ago
        {514, false, std::nullopt},   // 299 s after the offer
        {515, false, Event{Kind::offerRestart, 315}},
        // 600 s after the first restart (at 65) it no longer counts.
        {665, false, Event{Kind::restartAutomatically, 465}},
    });
}

TEST(BackendResponsivenessTrackerTests, AllowanceCountsOnlyRestartsInsideTheWindow)
{
    BackendResponsivenessTracker tracker;
    tracker.automaticRestartTimes = {0, 100, 200};
    EXPECT_FALSE(tracker.automaticRestartIsAllowed(599.9));
    EXPECT_TRUE(tracker.automaticRestartIsAllowed(600));
    EXPECT_EQ(tracker.automaticRestartTimes.size(), 3u);
}

} // namespace
} // namespace nuvlo
