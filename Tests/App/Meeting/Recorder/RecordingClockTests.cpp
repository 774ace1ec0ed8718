#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "App/Meeting/Recorder/RecordingClock.h"
#include "App/Meeting/Recorder/StreamClockMarker.h"

namespace nuvlo::meeting {
namespace {

struct ClockBench {
    double now = 50;
    RecordingClock clock{[this] { return now; }};
};

TEST(RecordingClockTests, MarkersAreDueAtMostEveryTwoSecondsOfAStream)
{
    StreamClockMarker marker;
    std::vector<double> marked;
    for (int i = 0; i <= 20; ++i)
        if (marker.claim(i / 10.0))
            marked.push_back(i / 10.0);
    EXPECT_EQ(marked, (std::vector<double>{0.0, 2.0}));

    // A reset makes the next chunk carry one; another stream keeps its own.
    StreamClockMarker other;
    EXPECT_TRUE(other.claim(2.0));
    marker.reset();
    EXPECT_TRUE(marker.claim(2.1));
    EXPECT_FALSE(other.claim(2.1));
    // Earlier than the last marker, or not a number: never.
    EXPECT_FALSE(marker.claim(-5.0));
    marker.reset();
    EXPECT_FALSE(marker.claim(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(marker.claim(std::nan("")));
}

TEST(RecordingClockTests, AMomentReadsWithinTheCurrentOrLastRunningSpan)
{
    ClockBench bench;
    EXPECT_EQ(bench.clock.elapsedSeconds(60), 0);  // never started
    bench.clock.start();
    bench.now += 10;
    bench.clock.pause();
    bench.now += 100;
    bench.clock.resume();
    bench.now += 5;
    const std::vector<std::pair<double, double>> running{{50, 10}, {158, 10}, {161, 11}, {165, 15}, {170, 15}};
    for (const auto& [moment, reading] : running)
        EXPECT_DOUBLE_EQ(bench.clock.elapsedSeconds(moment), reading) << moment;
    bench.clock.stop();
    bench.now += 20;
    const std::vector<std::pair<double, double>> stopped{{161, 11}, {165, 15}, {180, 15}};
    for (const auto& [moment, reading] : stopped)
        EXPECT_DOUBLE_EQ(bench.clock.elapsedSeconds(moment), reading) << moment;
}

TEST(RecordingClockTests, ElapsedTimeLeavesPausesOut)
{
    ClockBench bench;
    bench.clock.resume();  // before a start: nothing
    bench.clock.start();
    bench.now += 10;
    bench.clock.pause();
    bench.clock.pause();
    bench.now += 100;
    EXPECT_DOUBLE_EQ(bench.clock.elapsedSeconds(), 10);
    bench.clock.resume();
    bench.now += 2.5;
    EXPECT_DOUBLE_EQ(bench.clock.elapsedSeconds(), 12.5);
    // A clock going backwards never makes a span negative.
    bench.now -= 30;
    EXPECT_DOUBLE_EQ(bench.clock.elapsedSeconds(), 10);
    bench.now += 30;
    bench.clock.stop();
    bench.now += 5;
    bench.clock.resume();
    EXPECT_DOUBLE_EQ(bench.clock.elapsedSeconds(), 12.5);
    // A new start begins from 0.
    bench.clock.start();
    EXPECT_DOUBLE_EQ(bench.clock.elapsedSeconds(), 0);
}

} // namespace
} // namespace nuvlo::meeting
