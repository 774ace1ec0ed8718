#include "App/Onboarding/SetupAssistantResumeToastDiagnosticLog.h"

#include "Platform/Runtime/Sleep.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

std::shared_ptr<SetupAssistantResumeToastDiagnosticLog> SetupAssistantResumeToastDiagnosticLog::make()
{
    return std::shared_ptr<SetupAssistantResumeToastDiagnosticLog>(new SetupAssistantResumeToastDiagnosticLog());
}

void SetupAssistantResumeToastDiagnosticLog::enqueue(std::string message, Level level)
{
    queue_.push_back({std::move(message), level});
    if (isDraining_)
        return;
    isDraining_ = true;
    tasks_.spawn("resume toast log drain", drain(weak_from_this()));
}

boost::asio::awaitable<void> SetupAssistantResumeToastDiagnosticLog::drain(std::weak_ptr<SetupAssistantResumeToastDiagnosticLog> weak)
{
    for (;;) {
        auto self = weak.lock();
        if (!self)
            co_return;
        if (self->queue_.empty()) {
            self->isDraining_ = false;
            co_return;
        }
        const auto line = std::move(self->queue_.front());
        self->queue_.pop_front();
        self.reset();
        auto& logger = DevLogger::shared();
        switch (line.level) {
        case Level::info: logger.info(line.message, logContext); break;
        case Level::warning: logger.warning(line.message, logContext); break;
        case Level::error: logger.error(line.message, logContext); break;
        }
        // A cancelled pause goes on with the next line at once.
        co_await runtime::sleepFor(spacing);
    }
}

} // namespace nuvlo
