// GitHub's device flow: the start shows the user code and opens the verification page, then polls
// the backend on the clock until the authorization went through, failed or was cancelled. The
// start returns only when the poll has ended.
#include <exception>
#include <utility>

#include "Models/GitHubDeviceFlowPollResponse.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/Connections/ConnectionSignInAPI.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"

namespace nuvlo {

boost::asio::awaitable<void> ConnectionsSettingsViewModel::startGitHubDeviceFlow(std::string serverUrl, std::string friendlyName,
                                                                               std::optional<std::string> description,
                                                                               std::optional<std::string> reconnectConnectionId)
{
    publish([](State& state) {
        state.isAddingConnection = true;
        state.isPollingGitHubDeviceFlow = false;
        state.errorMessage.reset();
        state.statusMessage.reset();
    });
    const bool isReconnect = reconnectConnectionId.has_value();
    std::optional<GitHubDeviceFlowStartResponse> started;
    std::exception_ptr failure;
    try {
        started = co_await nuvlo::startGitHubDeviceFlow(client_, std::move(friendlyName), std::move(serverUrl), std::move(description),
                                                        std::move(reconnectConnectionId));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        publish([&](State& state) {
            state.githubDeviceFlow.reset();
            state.errorMessage = "Could not start GitHub sign-in: " + runtime::describeFailure(failure, "Unknown error");
            state.isAddingConnection = false;
            state.isPollingGitHubDeviceFlow = false;
        });
        co_return;
    }
    publish([&](State& state) {
        state.githubDeviceFlow = *started;
        state.statusMessage = "Enter code " + started->userCode + " on GitHub to authorize Nuvlo.";
    });
    // The code is on show either way; only an https page is opened.
    openInBrowser(started->verificationUri);
    publish([](State& state) { state.isPollingGitHubDeviceFlow = true; });

    // Its own scope, so that a cancel reaches this poll alone and the start can wait for it.
    auto polling = std::make_shared<runtime::TaskScope>("GitHub device flow");
    deviceFlowTasks_ = polling;
    polling->spawn("poll", pollGitHubDeviceFlowUntilComplete(weak_from_this(), started->deviceCode, started->interval, isReconnect));
    auto joining = polling->join();
    co_await std::move(joining);
    // The start's own end (its window closed) ends the poll with it.
    polling->close();
    if (deviceFlowTasks_ == polling)
        deviceFlowTasks_.reset();
    publish([](State& state) {
        state.isAddingConnection = false;
        state.isPollingGitHubDeviceFlow = false;
    });
}

boost::asio::awaitable<void> ConnectionsSettingsViewModel::pollGitHubDeviceFlowUntilComplete(
    std::weak_ptr<ConnectionsSettingsViewModel> weak, std::string deviceCode, std::int64_t initialInterval, bool isReconnect)
{
    auto wait = gitHubDeviceFlowWait(initialInterval);
    for (;;) {
        // A cancel during the wait ends the flow: no poll follows.
        if (!co_await runtime::sleepFor(wait) || co_await runtime::thisTaskCancelled())
            co_return;
        const auto self = weak.lock();
        if (!self)
            co_return;
        std::optional<GitHubDeviceFlowPollResponse> answer;
        std::exception_ptr failure;
        try {
            auto code = deviceCode;
            answer = co_await pollGitHubDeviceFlow(self->client_, std::move(code));
        } catch (...) {
            failure = std::current_exception();
        }
        if (co_await runtime::thisTaskCancelled() || (failure && runtime::isCancellation(failure)))
            co_return;
        if (failure) {
            self->publish([&](State& state) {
                state.githubDeviceFlow.reset();
                state.errorMessage = "GitHub authorization failed: " + runtime::describeFailure(failure, "Unknown error");
            });
            co_return;
        }
        if (answer->status == "pending") {
            self->setStatus("Waiting for GitHub authorization...");
            if (answer->interval)
                wait = gitHubDeviceFlowWait(*answer->interval);
            continue;
        }
        if (answer->status == "ok" && answer->connection) {
            self->publish([&](State& state) {
                state.githubDeviceFlow.reset();
                state.statusMessage = isReconnect ? "GitHub reconnected. Fetching tools..." : "GitHub connected. Fetching tools...";
            });
            self->replaceConnection(*answer->connection);
            auto connection = *answer->connection;
            co_await self->refreshTools(std::move(connection));
            co_return;
        }
        self->publish([&](State& state) {
            state.githubDeviceFlow.reset();
            state.errorMessage = answer->message.value_or("GitHub authorization returned an unexpected status: " + answer->status);
        });
        co_return;
    }
}

void ConnectionsSettingsViewModel::cancelGitHubDeviceFlow()
{
    if (deviceFlowTasks_) {
        deviceFlowTasks_->close();
        deviceFlowTasks_.reset();
    }
    publish([](State& state) {
        state.githubDeviceFlow.reset();
        state.isPollingGitHubDeviceFlow = false;
        state.isAddingConnection = false;
        state.statusMessage.reset();
    });
}

} // namespace nuvlo
