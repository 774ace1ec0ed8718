// Asks a page, rather than an alert, to confirm a risky switch of a task chain's automatic
// approval: the question goes to the page, and the waiting caller wakes when the page answers,
// when the time-out passes or when the page goes away. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Security/ExecutionApprovalRiskConfirmation.h"

namespace nuvlo {

class TaskAutoApproveConfirmationBroker : public std::enable_shared_from_this<TaskAutoApproveConfirmationBroker> {
public:
    // Shows the question to the user.
    using Present = std::function<void(const std::string& requestId, const ExecutionApprovalRiskPrompt& prompt)>;

    TaskAutoApproveConfirmationBroker(Present present, runtime::Duration timeout);
    ~TaskAutoApproveConfirmationBroker();

    // True when the user allowed the change; false when they declined, the time-out passed, the same
    // id was asked again, the broker went away or denyAll() ran. Never fails.
    boost::asio::awaitable<bool> confirm(std::string requestId, ExecutionApprovalRiskPrompt prompt);
    // False when nothing waits under the id.
    bool resolve(const std::string& requestId, bool allow);
    void denyAll();

    std::size_t waitingCount() const { return waiting_.size(); }

private:
    using Answer = std::shared_ptr<runtime::AsyncStream<bool>::Continuation>;

    static boost::asio::awaitable<void> expire(std::weak_ptr<TaskAutoApproveConfirmationBroker> weak,
                                               std::string requestId, Answer answer, runtime::Duration timeout);

    std::map<std::string, Answer> waiting_;
    Present present_;
    runtime::Duration timeout_;
    runtime::TaskScope timers_{"TaskAutoApproveConfirmationBroker"};
};

} // namespace nuvlo
