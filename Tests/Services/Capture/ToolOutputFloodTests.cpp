// Stand-in tools that flood what they write: 128 MiB, or on until they are ended, valid UTF-8 or
// not, on either stream or both, and exiting, hanging or leaving a descendant that goes on. Each
// run keeps within its streams' limits, never holds the main thread, ends within its bound and
// says what happened.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "Services/Capture/ScreenCaptureToolRun.h"
#include "Services/Capture/WindowCaptureProcessRunner.h"
#include "Support/FakeCaptureTools.h"
#include "Support/MemoryPeak.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Outcome = WindowCaptureProcessRunner::Outcome;

constexpr auto captureTimeout = ScreenCaptureToolRun::captureTimeout;

enum class Tool { scriptRunner, screenCaptureTool };

// How the tool ends once it has written its first 128 MiB, and so how far virtual time may move
// for the run to end: not at all when the tool exits, through the 2 s the pipes are read after
// the exit when a descendant writes on, through the time-out and both graces when it goes on.
enum class Ending { exits, leavesAWriter, goesOn };

runtime::Duration virtualBound(Ending ending)
{
    switch (ending) {
    case Ending::exits:
        return 0s;
    case Ending::leavesAWriter:
        return 2s;
    case Ending::goesOn:
        break;
    }
    return captureTimeout + 4s;
}

struct FloodCase {
    const char* name;
    Tool tool;
    // A shell script with `flood BYTE` (128 MiB of it), `floodOn BYTE` (until ended) and
    // `flooded` (tells the test that the first 128 MiB were read).
    const char* body;
    Ending ending;
    // What the run says: the runner's kind and text, the screen-capture tool's exit and error
    // text or its time-out.
    std::string starts;
    std::string ends;
};

// The limits the runs keep to: an answer of 1 MiB and an error text of 64 KiB.
constexpr std::int64_t scriptRunnerLimitMiB = 1 + 1;
constexpr std::int64_t screenCaptureToolLimitMiB = 1;
// What a run may hold beyond twice its limits (held: a thread's first allocation reserves an
// arena of address space that holds nothing): the pipes' read buffers, a text decoded from what
// was kept, the allocator's and (in a sanitizer build) the sanitizer's own, far below the 128 MiB
// each flood writes.
constexpr std::int64_t marginMiB = 24;

const std::string replacement = "\xEF\xBF\xBD";
const std::string errorCut = " … (cut after 65536 bytes)";

const FloodCase floodCases[] = {
    {"an answer of 128 MiB", Tool::scriptRunner, "flood o; flooded; exit 0", Ending::exits,
     "failed|AppleScript returned more than 1048576 bytes of output", "of output"},
    {"an answer of 128 MiB that is not UTF-8", Tool::scriptRunner, "flood '\\377'; flooded; exit 0", Ending::exits,
     "failed|AppleScript returned more than 1048576 bytes of output", "of output"},
    {"an error of 128 MiB", Tool::scriptRunner, "flood e >&2; flooded; exit 1", Ending::exits,
     "failed|AppleScript execution failed: eeee", "eeee" + errorCut},
    {"an error of 128 MiB that is not UTF-8", Tool::scriptRunner, "flood '\\377' >&2; flooded; exit 1", Ending::exits,
     "failed|AppleScript execution failed: " + replacement, replacement + errorCut},
    {"128 MiB on both streams at once", Tool::scriptRunner, "flood o & flood e >&2; wait; flooded; exit 1", Ending::exits,
     "failed|AppleScript execution failed: eeee", "eeee" + errorCut},
    {"an answer of 128 MiB, then a hang", Tool::scriptRunner, "flood o; flooded; exec sleep 1000", Ending::goesOn,
     "failed|AppleScript timed out after 10 seconds", "seconds"},
    {"both streams through the whole time-out, not UTF-8", Tool::scriptRunner,
     "flood '\\377'; flooded; floodOn '\\377' & floodOn '\\377' >&2; wait", Ending::goesOn,
     "failed|AppleScript timed out after 10 seconds", "seconds"},
    {"an answer, and a descendant ignoring SIGTERM flooding the error on", Tool::scriptRunner,
     "(trap '' TERM; flood e >&2; flooded; floodOn e >&2) & echo 'App|T|id|done'; exit 0", Ending::leavesAWriter,
     "output|App|T|id|done", "done"},
    {"128 MiB on the output nothing reads", Tool::screenCaptureTool, "flood o; flooded; exit 0", Ending::exits, "exit 0: ",
     "exit 0: "},
    {"an error of 128 MiB that is not UTF-8", Tool::screenCaptureTool, "flood '\\377' >&2; flooded; exit 1", Ending::exits,
     "exit 1: " + replacement, replacement + errorCut},
    {"both streams through the whole time-out", Tool::screenCaptureTool, "flood o; flooded; floodOn o & floodOn e >&2; wait",
     Ending::goesOn, "screencapture timed out after 10 seconds", "seconds"},
    {"a failure, and a descendant ignoring SIGTERM flooding both streams on", Tool::screenCaptureTool,
     "(trap '' TERM; flood e >&2; flooded; floodOn o & floodOn e >&2; wait) & exit 3", Ending::leavesAWriter, "exit 3: eeee",
     "eeee" + errorCut},
};

std::string kindName(Outcome::Kind kind)
{
    switch (kind) {
    case Outcome::Kind::output:
        return "output";
    case Outcome::Kind::unavailable:
        return "unavailable";
    case Outcome::Kind::failed:
        break;
    }
    return "failed";
}

boost::asio::awaitable<std::string> toldByScriptRunner()
{
    auto running = WindowCaptureProcessRunner::run("script", captureTimeout);
    const auto outcome = co_await std::move(running);
    co_return kindName(outcome.kind) + "|" + outcome.text;
}

boost::asio::awaitable<std::string> toldByScreenCaptureTool()
{
    auto running = ScreenCaptureToolRun::run({"-x", "capture.png"}, ScreenCaptureToolRun::captureTimeout);
    const auto run = co_await std::move(running);
    if (const auto* launchFailure = std::get_if<std::string>(&run))
        co_return "not started: " + *launchFailure;
    const auto& finished = std::get<ScreenCaptureToolRun>(run);
    co_return finished.timeout ? *finished.timeout : fmt::format("exit {}: {}", finished.status.code, finished.standardError);
}

class ToolOutputFloodTests : public PlatformTest {
protected:
    std::string script(const char* body) const
    {
        return "flood() { head -c 134217728 /dev/zero | tr '\\0' \"$1\"; }\n"
               "floodOn() { tr '\\0' \"$1\" < /dev/zero; }\n"
               "flooded() { touch '" +
               marker.string() + "'; }\n" + body;
    }

    struct Drive {
        std::string told;
        std::chrono::nanoseconds longestHandler{};
        runtime::Duration virtualTime{};
        std::chrono::nanoseconds realTime{};
    };

    // Runs the main executor one handler at a time, timing each, until the run ends; once the
    // tool has written its first 128 MiB, virtual time moves to each deadline within its bound
    // while the tool writes on (the driver's own fast-forward would wait for it to fall asleep).
    Drive drive(StartedTask<std::string>& run, Ending ending)
    {
        auto& context = env.runtime().mainContext();
        auto& clock = env.clock();
        const auto start = clock.now();
        const auto realStart = std::chrono::steady_clock::now();
        const auto limit = start + virtualBound(ending);
        Drive result;
        while (!run.done() && std::chrono::steady_clock::now() - realStart < 60s) {
            context.restart();
            const auto before = std::chrono::steady_clock::now();
            const bool ran = context.poll_one() > 0;
            result.longestHandler = std::max<std::chrono::nanoseconds>(result.longestHandler,
                                                                       std::chrono::steady_clock::now() - before);
            if (ran)
                continue;
            if (const auto next = clock.nextDeadline(); next && *next <= limit && std::filesystem::exists(marker))
                clock.fireNextDueBy(*next);
            else
                std::this_thread::sleep_for(50us); // the tool runs on its own, in real time
        }
        result.realTime = std::chrono::steady_clock::now() - realStart;
        result.virtualTime = clock.now() - start;
        EXPECT_TRUE(run.done()) << "the run did not end";
        if (run.done() && !run.failed())
            result.told = run.value();
        return result;
    }

    FakeCaptureTools tools{env.home()};
    std::filesystem::path marker = env.home() / "flooded";
};

TEST_F(ToolOutputFloodTests, AFloodingToolKeepsWithinItsLimitsAndItsBoundAndIsToldAsWhatHappened)
{
    // A first run of each tool, for what the process sets up once (each thread's allocator arena).
    tools.scriptRunner("echo answer");
    tools.screenCaptureTool("echo error >&2");
    for (auto* told : {&toldByScriptRunner, &toldByScreenCaptureTool}) {
        StartedTask<std::string> run(told());
        drive(run, Ending::exits);
    }
    for (const auto& c : floodCases) {
        SCOPED_TRACE(std::string(c.tool == Tool::scriptRunner ? "script runner: " : "screen-capture tool: ") + c.name);
        std::filesystem::remove(marker);
        if (c.tool == Tool::scriptRunner)
            tools.scriptRunner(script(c.body));
        else
            tools.screenCaptureTool(script(c.body));
        Drive driven;
        const auto peak = peakMiBDuring([&] {
            StartedTask<std::string> run(c.tool == Tool::scriptRunner ? toldByScriptRunner() : toldByScreenCaptureTool());
            driven = drive(run, c.ending);
        });
        const auto limitMiB = c.tool == Tool::scriptRunner ? scriptRunnerLimitMiB : screenCaptureToolLimitMiB;
        EXPECT_LE(peak.held, 2 * limitMiB + marginMiB) << "MiB held at the peak";
        EXPECT_LE(driven.longestHandler, 100ms) << "the main thread was held";
        EXPECT_LE(driven.virtualTime, virtualBound(c.ending));
        EXPECT_LT(driven.realTime, 20s);
        EXPECT_TRUE(driven.told.starts_with(c.starts)) << driven.told.substr(0, 200);
        EXPECT_TRUE(driven.told.ends_with(c.ends)) << driven.told.substr(std::max<std::size_t>(driven.told.size(), 200) - 200);
        EXPECT_LE(driven.told.size(), std::size_t(70'000));
        EXPECT_TRUE(std::filesystem::exists(marker)) << "the tool wrote its 128 MiB";
    }
}

} // namespace
} // namespace nuvlo::testing
