// The latency trace of one agent-task capture: milestones measured from the trace's start.
#pragma once

#include <optional>
#include <string_view>

#include "Platform/Runtime/Clock.h"

namespace nuvlo {

class AgentTaskCaptureLatencyTrace {
public:
    enum class Mark { hotkeyPressed, panelShown, backendEventReceived, captureSubmitted };

    static AgentTaskCaptureLatencyTrace& shared();

    void begin();
    void end();
    bool isRunning() const { return begunAt_.has_value(); }
    // The milliseconds since the trace began, logged; none when no trace runs.
    std::optional<double> mark(Mark mark);

private:
    std::optional<runtime::TimePoint> begunAt_;
};

std::string_view toString(AgentTaskCaptureLatencyTrace::Mark mark);

} // namespace nuvlo
