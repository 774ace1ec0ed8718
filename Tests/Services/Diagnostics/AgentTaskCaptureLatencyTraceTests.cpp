#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessSignposts.h"
#include "Services/Diagnostics/AgentTaskCaptureLatencyTrace.h"

namespace nuvlo {
namespace {

using Mark = AgentTaskCaptureLatencyTrace::Mark;

struct TraceFixture {
    std::uint64_t now = 0;
    std::vector<std::string> lines;
    std::shared_ptr<platform::headless::HeadlessSignposts> signposts = std::make_shared<platform::headless::HeadlessSignposts>();
    AgentTaskCaptureLatencyTrace trace{[this] { return now; }, [this](const std::string& line) { lines.push_back(line); },
                                       signposts};
};

TEST(AgentTaskCaptureLatencyTraceTest, MeasuresWholeMillisecondsFromTheLastBegin)
{
    struct Case {
        std::uint64_t beginAt;
        std::uint64_t markAt;
        Mark mark;
        std::uint64_t milliseconds;
        const char* line;
    };
    const std::vector<Case> cases{
        {5'000'000, 7'999'999, Mark::reactReady, 2, "[AgentTaskCaptureLatency] +2ms reactReady"},
        {5'000'000, 5'000'000, Mark::panelShown, 0, "[AgentTaskCaptureLatency] +0ms panelShown"},
        // A clock reading below the origin counts as no time.
        {9'000'000, 1'000'000, Mark::windowCaptureFinished, 0, "[AgentTaskCaptureLatency] +0ms windowCaptureFinished"},
        {0, 1'234'567'890, Mark::backendEventReceived, 1234, "[AgentTaskCaptureLatency] +1234ms backendEventReceived"},
    };
    for (const auto& c : cases) {
        TraceFixture f;
        f.now = c.beginAt;
        f.trace.begin();
        f.now = c.markAt;
        EXPECT_EQ(f.trace.mark(c.mark), c.milliseconds);
        EXPECT_EQ(f.lines, (std::vector<std::string>{"[AgentTaskCaptureLatency] +0ms begin", c.line}));
    }
}

TEST(AgentTaskCaptureLatencyTraceTest, MarksBeforeAnyBeginAreDroppedAndABeginRestarts)
{
    TraceFixture f;
    f.signposts->setEnabled(true);
    EXPECT_EQ(f.trace.mark(Mark::panelShown), std::nullopt);
    EXPECT_TRUE(f.lines.empty());
    EXPECT_TRUE(f.signposts->events().empty());

    f.trace.begin();
    f.now = 50'000'000;
    f.trace.begin();
    f.now = 53'000'000;
    EXPECT_EQ(f.trace.mark(Mark::navigationCommitted), 3u);
    using Event = platform::SignpostEvent;
    const std::string subsystem = "com.halvorne.nuvlo", category = "AgentTaskCaptureLatency";
    EXPECT_EQ(f.signposts->events(), (std::vector<Event>{{subsystem, category, "AgentTaskCaptureBegin", std::nullopt},
                                                         {subsystem, category, "AgentTaskCaptureBegin", std::nullopt},
                                                         {subsystem, category, "AgentTaskCaptureMark", "navigationCommitted"}}));
}

TEST(AgentTaskCaptureLatencyTraceTest, EmitsNoSignpostsWhileNoToolListens)
{
    TraceFixture f;
    f.trace.begin();
    f.trace.mark(Mark::widgetRequested);
    EXPECT_TRUE(f.signposts->events().empty());
    EXPECT_EQ(f.lines.size(), 2u);
}

} // namespace
} // namespace nuvlo
