#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "App/Meeting/Recorder/RecordingClock.h"

namespace nuvlo::meeting {
namespace {

struct ClockBench {
    double now = 50;
    RecordingClock clock{[this] { return now; }};
};

TEST(RecordingClockTests, MarkersAreDueAtMostEveryTwoSecondsPerSource)
{
    ClockBench bench;
    bench.clock.start();
    std::vector<double> marked;
    for (int i = 0; i <= 20; ++i)
        if (bench.clock.claimMarker(AudioSource::microphone, i / 10.0))
            marked.push_back(i / 10.0);
    EXPECT_EQ(marked, (std::vector<double>{0.0, 2.0}));

    // A reset makes the next chunk carry one; the other source keeps its own.
    EXPECT_TRUE(bench.clock.claimMarker(AudioSource::systemAudio, 2.0));
    bench.clock.resetMarker(AudioSource::microphone);
    EXPECT_TRUE(bench.clock.claimMarker(AudioSource::microphone, 2.1));
    EXPECT_FALSE(bench.clock.claimMarker(AudioSource::systemAudio, 2.1));
    // Earlier than the last marker, or not a number: never.
    EXPECT_FALSE(bench.clock.claimMarker(AudioSource::microphone, -5.0));
    bench.clock.resetMarker(AudioSource::microphone);
    EXPECT_FALSE(bench.clock.claimMarker(AudioSource::microphone, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(bench.clock.claimMarker(AudioSource::microphone, std::nan("")));
}

TEST(RecordingClockTests, ElapsedTimeLeavesPausesOut)
{
    ClockBench bench;
    bench.clock.resume();  // before a start: nothing
    EXPECT_FALSE(bench.clock.claimMarker(AudioSource::microphone, 0));
    bench.clock.start();
    bench.now += 10;
    bench.clock.pause();
    bench.clock.pause();
    bench.now += 100;
    EXPECT_DOUBLE_EQ(bench.clock.elapsedSeconds(), 10);
    EXPECT_FALSE(bench.clock.claimMarker(AudioSource::microphone, 10));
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
    EXPECT_FALSE(bench.clock.claimMarker(AudioSource::microphone, 13));
    // A new start begins from 0 with no markers.
    bench.clock.start();
    EXPECT_DOUBLE_EQ(bench.clock.elapsedSeconds(), 0);
    EXPECT_TRUE(bench.clock.claimMarker(AudioSource::microphone, 0));
}

} // namespace
} // namespace nuvlo::meeting
