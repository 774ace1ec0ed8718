#include "Services/Diagnostics/AgentTaskCaptureLatencyTrace.h"

#include <fmt/core.h>

#include "Platform/Runtime/Runtime.h"
#include "Services/Logging/DevLogger.h"

namespace nuvlo {

AgentTaskCaptureLatencyTrace& AgentTaskCaptureLatencyTrace::shared()
{
    static AgentTaskCaptureLatencyTrace trace;
    return trace;
}

void AgentTaskCaptureLatencyTrace::begin() { begunAt_ = runtime::Runtime::current().clock().now(); }

void AgentTaskCaptureLatencyTrace::end() { begunAt_.reset(); }

std::optional<double> AgentTaskCaptureLatencyTrace::mark(Mark mark)
{
    if (!begunAt_)
        return std::nullopt;
    const std::chrono::duration<double, std::milli> elapsed = runtime::Runtime::current().clock().now() - *begunAt_;
    DevLogger::shared().info(fmt::format("AgentTaskCaptureMark {} +{:.1f} ms", toString(mark), elapsed.count()),
                             "AgentTaskCaptureLatency");
    return elapsed.count();
}

std::string_view toString(AgentTaskCaptureLatencyTrace::Mark mark)
{
    switch (mark) {
    case AgentTaskCaptureLatencyTrace::Mark::hotkeyPressed:
        return "hotkeyPressed";
    case AgentTaskCaptureLatencyTrace::Mark::panelShown:
        return "panelShown";
    case AgentTaskCaptureLatencyTrace::Mark::backendEventReceived:
        return "backendEventReceived";
    case AgentTaskCaptureLatencyTrace::Mark::captureSubmitted:
        return "captureSubmitted";
    }
    return "unknown";
}

} // namespace nuvlo
