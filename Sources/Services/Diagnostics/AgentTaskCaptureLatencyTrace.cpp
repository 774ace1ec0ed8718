#include "Services/Diagnostics/AgentTaskCaptureLatencyTrace.h"

#include <chrono>

namespace nuvlo {

namespace {

std::uint64_t monotonicUptime()
{
    return static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

} // namespace

AgentTaskCaptureLatencyTrace& AgentTaskCaptureLatencyTrace::shared()
{
    static AgentTaskCaptureLatencyTrace trace;
    return trace;
}

AgentTaskCaptureLatencyTrace::AgentTaskCaptureLatencyTrace(UptimeNanoseconds uptimeNanoseconds, Sink sink,
                                                           std::shared_ptr<platform::Signposts> signposts)
    : uptimeNanoseconds_(uptimeNanoseconds ? std::move(uptimeNanoseconds) : UptimeNanoseconds(monotonicUptime))
    , sink_(sink ? std::move(sink) : Sink([](const std::string&) {}))
    , signposts_(std::move(signposts))
{
}

void AgentTaskCaptureLatencyTrace::begin()
{
    {
        std::lock_guard guard(lock_);
        originNanoseconds_ = uptimeNanoseconds_();
    }
    signpost("AgentTaskCaptureBegin", std::nullopt);
    sink_("[AgentTaskCaptureLatency] +0ms begin");
}

std::optional<std::uint64_t> AgentTaskCaptureLatencyTrace::mark(Mark mark)
{
    std::uint64_t reading = 0;
    std::optional<std::uint64_t> origin;
    {
        std::lock_guard guard(lock_);
        reading = uptimeNanoseconds_();
        origin = originNanoseconds_;
    }
    if (!origin)
        return std::nullopt;
    const std::uint64_t elapsed = reading < *origin ? 0 : (reading - *origin) / 1'000'000;
    const std::string text(toString(mark));
    signpost("AgentTaskCaptureMark", text);
    sink_("[AgentTaskCaptureLatency] +" + std::to_string(elapsed) + "ms " + text);
    return elapsed;
}

void AgentTaskCaptureLatencyTrace::signpost(const char* name, std::optional<std::string> message)
{
    if (signposts_ && signposts_->isEnabled(subsystem, category))
        signposts_->emit({subsystem, category, name, std::move(message)});
}

std::string_view toString(AgentTaskCaptureLatencyTrace::Mark mark)
{
    using Mark = AgentTaskCaptureLatencyTrace::Mark;
    switch (mark) {
    case Mark::widgetRequested:
        return "widgetRequested";
    case Mark::panelShown:
        return "panelShown";
    case Mark::navigationCommitted:
        return "navigationCommitted";
    case Mark::navigationFinished:
        return "navigationFinished";
    case Mark::reactReady:
        return "reactReady";
    case Mark::backendResponded:
        return "backendResponded";
    case Mark::backendEventReceived:
        return "backendEventReceived";
    case Mark::windowCaptureStarted:
        return "windowCaptureStarted";
    case Mark::windowCaptureFinished:
        return "windowCaptureFinished";
    }
    return "unknown";
}

} // namespace nuvlo
