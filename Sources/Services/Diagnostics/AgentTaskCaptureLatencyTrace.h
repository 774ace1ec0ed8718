// The latency of one agent-task capture, from the hot key on: each milestone becomes a signpost
// event and a line for an injectable sink, measured in whole milliseconds since the last begin().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Signposts.h"

namespace nuvlo {

class AgentTaskCaptureLatencyTrace {
public:
    enum class Mark {
        widgetRequested,
        panelShown,
        navigationCommitted,
        navigationFinished,
        reactReady,
        backendResponded,
        backendEventReceived,
        windowCaptureStarted,
        windowCaptureFinished,
    };
    using UptimeNanoseconds = std::function<std::uint64_t()>;
    using Sink = std::function<void(const std::string&)>;

    static constexpr const char* subsystem = "com.halvorne.nuvlo";
    static constexpr const char* category = "AgentTaskCaptureLatency";

    static AgentTaskCaptureLatencyTrace& shared();

    // By default the monotonic uptime, a sink that drops its lines and no signpost listener.
    explicit AgentTaskCaptureLatencyTrace(UptimeNanoseconds uptimeNanoseconds = {}, Sink sink = {},
                                          std::shared_ptr<platform::Signposts> signposts = {});

    // Starts, or restarts, the trace. Any thread.
    void begin();
    // Whole milliseconds since the last begin(); none before the first. Any thread.
    std::optional<std::uint64_t> mark(Mark mark);

private:
    void signpost(const char* name, std::optional<std::string> message);

    std::mutex lock_;
    UptimeNanoseconds uptimeNanoseconds_;
    Sink sink_;
    std::optional<std::uint64_t> originNanoseconds_;
    std::shared_ptr<platform::Signposts> signposts_;
};

std::string_view toString(AgentTaskCaptureLatencyTrace::Mark mark);

} // namespace nuvlo
