#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "App/Meeting/Recorder/CaptureTimeline.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "App/Meeting/Recorder/StreamClockMarker.h"

namespace nuvlo::meeting {
namespace {

struct ClockBench {
    double now = 50;
    RecordingClock clock{[this] { return now; }};
};

TEST(RecordingClockTests, MarkersAreDueEveryTwoSecondsOfAStreamAndWhereItsCaptureJumps)
{
    using Announcement = StreamClockMarker::Announcement;
    StreamClockMarker marker;
    std::vector<double> marked;
    for (int i = 0; i <= 20; ++i)
        if (marker.claim(i / 10.0, 0.1) != Announcement::none)
            marked.push_back(i / 10.0);
    EXPECT_EQ(marked, (std::vector<double>{0.0, 2.0}));
    // A chunk that does not start where the last one ended names its place; the next that
    // follows it does not.
    EXPECT_EQ(marker.claim(2.5, 0.1), Announcement::clock);
    EXPECT_EQ(marker.claim(2.6, 0.1), Announcement::none);

    // A reset makes the next chunk carry one; another stream keeps its own.
    StreamClockMarker other;
    EXPECT_EQ(other.claim(2.0, 0.1), Announcement::clock);
    marker.reset();
    EXPECT_EQ(marker.claim(2.1, 0.1), Announcement::clock);
    EXPECT_EQ(other.claim(2.1, 0.1), Announcement::none);
    // A deferred timing goes with the next chunk, once.
    marker.deferTiming();
    EXPECT_EQ(marker.claim(3.0, 0.1), Announcement::timingAndClock);
    EXPECT_EQ(marker.claim(3.1, 0.1), Announcement::none);
    // Not a number: never.
    marker.reset();
    EXPECT_EQ(marker.claim(std::numeric_limits<double>::infinity(), 0.1), Announcement::none);
    EXPECT_EQ(marker.claim(std::nan(""), 0.1), Announcement::none);
}

TEST(RecordingClockTests, BlocksArePlacedByTheirCaptureAndThoseOfOneCaptureAbut)
{
    struct Block {
        double captured;
        double seconds;
        double placed;
    };
    struct Case {
        const char* name;
        std::vector<Block> blocks;
    };
    const std::vector<Case> cases{
        {"the first at its capture time", {{0.4, 0.1, 0.4}, {0.5, 0.1, 0.5}}},
        {"jitter", {{0.0, 0.1, 0.0}, {0.13, 0.1, 0.1}, {0.19, 0.1, 0.2}}},
        {"buffers handed over at once", {{0.2, 0.1, 0.2}, {0.2, 0.1, 0.3}, {0.2, 0.1, 0.4}}},
        {"a gap of the device", {{0.0, 0.1, 0.0}, {0.5, 0.1, 0.5}, {0.6, 0.1, 0.6}}},
        {"never before the last end", {{1.0, 0.1, 1.0}, {0.5, 0.1, 1.1}}},
        {"a negative reading", {{-0.2, 0.1, 0.0}}},
    };
    for (const auto& [name, blocks] : cases) {
        CaptureTimeline timeline;
        for (const auto& block : blocks)
            EXPECT_NEAR(timeline.place(block.captured, block.seconds), block.placed, 1e-12) << name << " " << block.captured;
    }
    // A converter's tail follows the last block; a capture within a block of the tail abuts it.
    CaptureTimeline timeline;
    timeline.place(1.0, 0.1);
    EXPECT_DOUBLE_EQ(timeline.follow(0.004), 1.1);
    EXPECT_DOUBLE_EQ(timeline.place(1.15, 0.1), 1.104);
    EXPECT_DOUBLE_EQ(CaptureTimeline().follow(0.1), 0.0);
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
