// The runner with stand-in script runners that answer, fail, stay silent or hang.
#include <gtest/gtest.h>

#include "Services/Capture/CaptureToolPaths.h"
#include "Services/Capture/WindowCaptureProcessRunner.h"
#include "Support/FakeCaptureTools.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Outcome = WindowCaptureProcessRunner::Outcome;
using RunKind = Outcome::Kind;

class WindowCaptureProcessRunnerTests : public PlatformTest {
protected:
    StartedTask<Outcome> start() { return StartedTask<Outcome>(WindowCaptureProcessRunner::run("script", 10s)); }

    Outcome finish(StartedTask<Outcome>& run)
    {
        EXPECT_TRUE(env.runUntil([&] { return run.done(); }));
        return run.done() ? run.value() : Outcome{};
    }

    FakeCaptureTools tools{env.home()};
};

TEST_F(WindowCaptureProcessRunnerTests, FinishedRunsAreSortedByStatusAndStreams)
{
    const struct {
        const char* body;
        Outcome expected;
    } cases[] = {
        {R"(printf ' App|T|id|/tmp/x.png \n'; exit 0)", {RunKind::output, "App|T|id|/tmp/x.png"}},
        {R"(printf '\n'; exit 0)", {RunKind::failed, "AppleScript returned no output"}},
        {R"(echo 'execution error: Not authorised (-1743)' >&2; exit 1)",
         {RunKind::unavailable, "osascript was denied by macOS privacy controls: execution error: Not authorised (-1743)"}},
        {R"(echo 'not permitted (-25211)' >&2; echo out; exit 1)",
         {RunKind::unavailable, "osascript was denied by macOS privacy controls: not permitted (-25211)"}},
        {R"(echo ' syntax error ' >&2; exit 1)", {RunKind::failed, "AppleScript execution failed: syntax error"}},
        {"exit 2", {RunKind::failed, "AppleScript execution failed: exit status 2"}},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.body);
        tools.scriptRunner(testCase.body);
        auto run = start();
        EXPECT_EQ(finish(run), testCase.expected);
    }
}

TEST_F(WindowCaptureProcessRunnerTests, TheScriptIsOneArgumentAfterTheExpressionFlag)
{
    tools.scriptRunner(R"([ "$1" = -e ] && [ "$2" = 'tell "x"
  end' ] && [ $# = 2 ] && echo ok)");
    auto run = StartedTask<Outcome>(WindowCaptureProcessRunner::run("tell \"x\"\n  end", 10s));
    EXPECT_EQ(finish(run), (Outcome{RunKind::output, "ok"}));
}

TEST_F(WindowCaptureProcessRunnerTests, AMegabyteOnEachStreamIsReadWithoutBlocking)
{
    tools.scriptRunner("head -c 1048576 /dev/zero | tr '\\0' e >&2; head -c 1048576 /dev/zero | tr '\\0' o; exit 0");
    auto run = start();
    const auto outcome = finish(run);
    EXPECT_EQ(outcome.kind, RunKind::output);
    EXPECT_EQ(outcome.text, std::string(1048576, 'o'));
}

TEST_F(WindowCaptureProcessRunnerTests, AMissingRunnerIsUnavailable)
{
    CaptureToolPaths::current().scriptRunner = env.home() / "no-such-osascript";
    auto run = start();
    const auto outcome = finish(run);
    EXPECT_EQ(outcome.kind, RunKind::unavailable);
    EXPECT_TRUE(outcome.text.starts_with("osascript could not be launched: ")) << outcome.text;
}

TEST_F(WindowCaptureProcessRunnerTests, AHangingRunnerIsEndedAtTheTimeOut)
{
    tools.scriptRunner("echo partial; exec sleep 1000");
    auto run = start();
    env.fastForwardBy(9s);
    EXPECT_FALSE(run.done());
    env.fastForwardBy(1s);
    EXPECT_EQ(finish(run), (Outcome{RunKind::failed, "AppleScript timed out after 10 seconds"}));
}

TEST_F(WindowCaptureProcessRunnerTests, ARunnerIgnoringTerminationIsKilledTwoSecondsLater)
{
    // An ignored signal stays ignored across exec.
    tools.scriptRunner("trap '' TERM; exec sleep 1000");
    auto run = start();
    env.fastForwardBy(10s);
    EXPECT_FALSE(env.runUntil([&] { return run.done(); }, 200ms));
    env.fastForwardBy(2s);
    EXPECT_EQ(finish(run), (Outcome{RunKind::failed, "AppleScript timed out after 10 seconds"}));
}

TEST_F(WindowCaptureProcessRunnerTests, ADescendantHoldingThePipesDoesNotHoldTheRun)
{
    tools.scriptRunner("(trap '' TERM; exec sleep 1000) & echo 'App|T|id|done'; exit 0");
    auto run = start();
    EXPECT_FALSE(env.runUntil([&] { return run.done(); }, 200ms));
    env.fastForwardBy(2s);
    EXPECT_EQ(finish(run), (Outcome{RunKind::output, "App|T|id|done"}));
}

} // namespace
} // namespace nuvlo::testing
