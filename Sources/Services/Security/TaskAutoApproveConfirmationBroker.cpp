#include "Services/Security/TaskAutoApproveConfirmationBroker.h"

#include "Platform/Runtime/Sleep.h"

namespace nuvlo {

TaskAutoApproveConfirmationBroker::TaskAutoApproveConfirmationBroker(Present present, runtime::Duration timeout)
    : present_(std::move(present))
    , timeout_(timeout)
{
}

TaskAutoApproveConfirmationBroker::~TaskAutoApproveConfirmationBroker()
{
    timers_.close();
    denyAll();
}

boost::asio::awaitable<bool> TaskAutoApproveConfirmationBroker::confirm(std::string requestId,
                                                                       ExecutionApprovalRiskPrompt prompt)
{
    auto made = runtime::AsyncStream<bool>::make(runtime::StreamBound{1, runtime::StreamOverflow::dropNewest});
    auto stream = std::move(made.first);
    auto answer = made.second;
    if (auto replaced = waiting_.find(requestId); replaced != waiting_.end()) {
        auto earlier = std::move(replaced->second);
        replaced->second = answer;
        earlier->yield(false);
    } else {
        waiting_.emplace(requestId, answer);
    }
    if (present_)
        present_(requestId, prompt);
    // The timer is keyed by its own answer too, so it never declines a later question under the id.
    timers_.spawn("auto-approve confirmation time-out", expire(weak_from_this(), requestId, answer, timeout_));
    const auto allowed = co_await stream.next();
    co_return allowed.value_or(false);
}

boost::asio::awaitable<void> TaskAutoApproveConfirmationBroker::expire(std::weak_ptr<TaskAutoApproveConfirmationBroker> weak,
                                                                      std::string requestId, Answer answer,
                                                                      runtime::Duration timeout)
{
    auto sleeping = runtime::sleepFor(timeout);
    co_await std::move(sleeping);
    auto self = weak.lock();
    if (!self)
        co_return;
    const auto waiting = self->waiting_.find(requestId);
    if (waiting == self->waiting_.end() || waiting->second != answer)
        co_return;
    self->waiting_.erase(waiting);
    answer->yield(false);
}

bool TaskAutoApproveConfirmationBroker::resolve(const std::string& requestId, bool allow)
{
    const auto waiting = waiting_.find(requestId);
    if (waiting == waiting_.end())
        return false;
    auto answer = std::move(waiting->second);
    waiting_.erase(waiting);
    answer->yield(allow);
    return true;
}

void TaskAutoApproveConfirmationBroker::denyAll()
{
    auto removed = std::exchange(waiting_, {});
    for (auto& [id, answer] : removed)
        answer->yield(false);
}

} // namespace nuvlo
