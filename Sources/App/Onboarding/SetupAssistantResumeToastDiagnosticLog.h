// The resume toast's own log queue: every diagnostic line of the toast (its web view and its panel)
// reaches the program log in order, one at a time, 150 ms apart on the clock. Main thread only.
#pragma once

#include <chrono>
#include <deque>
#include <memory>
#include <string>

#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class SetupAssistantResumeToastDiagnosticLog : public std::enable_shared_from_this<SetupAssistantResumeToastDiagnosticLog> {
public:
    enum class Level { info, warning, error };
    static constexpr std::chrono::milliseconds spacing{150};
    static constexpr const char* logContext = "SetupAssistant";

    static std::shared_ptr<SetupAssistantResumeToastDiagnosticLog> make();

    // Queues one line; a drain starts when none runs.
    void enqueue(std::string message, Level level);

private:
    SetupAssistantResumeToastDiagnosticLog() = default;
    static boost::asio::awaitable<void> drain(std::weak_ptr<SetupAssistantResumeToastDiagnosticLog> weak);

    struct Line {
        std::string message;
        Level level;
    };
    std::deque<Line> queue_;
    bool isDraining_ = false;
    runtime::TaskScope tasks_{"SetupAssistantResumeToastDiagnosticLog"};
};

} // namespace nuvlo
