#include "App/ModelDownload/GlobalModelDownloadMonitor.h"

#include <exception>
#include <set>
#include <utility>

#include <boost/asio/this_coro.hpp>

#include "App/AppDelegate/AppDelegate.h"
#include "App/ModelDownload/ModelDownloadActivityResponse.h"
#include "App/ModelDownload/ModelDownloadWindowController.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

namespace {

bool isActive(const std::string& status) { return status == "queued" || status == "downloading"; }

// The panel follows the poll: shown with the visible entries, dismissed when none is left.
void showOrDismiss(std::vector<ModelDownloadActivityEntry> visible)
{
    const auto delegate = AppDelegate::current();
    if (!delegate)
        return;
    if (!visible.empty()) {
        delegate->showModelDownloadWidget();
        delegate->modelDownloadWindowController->apply(std::move(visible));
        return;
    }
    const auto& controller = delegate->modelDownloadWindowController;
    if (controller && controller->panel() && controller->panel()->isVisible())
        controller->dismiss();
}

} // namespace

GlobalModelDownloadMonitor& GlobalModelDownloadMonitor::shared()
{
    static const auto monitor = new std::shared_ptr<GlobalModelDownloadMonitor>(std::make_shared<GlobalModelDownloadMonitor>());
    return **monitor;
}

void GlobalModelDownloadMonitor::wake()
{
    wakeRequested = true;
    if (auto cancel = std::exchange(sleepTask, {}))
        cancel();
}

runtime::Duration GlobalModelDownloadMonitor::interval(PollOutcome outcome)
{
    switch (outcome) {
    case PollOutcome::downloadsVisible:
        return std::chrono::seconds(2);
    case PollOutcome::nothingToShow:
        return std::chrono::seconds(30);
    case PollOutcome::pollFailed:
        break;
    }
    return std::chrono::seconds(5);
}

void GlobalModelDownloadMonitor::start(APIClient& api)
{
    if (pollingTask_)
        return;
    api_ = &api;
    pollingTask_.emplace("GlobalModelDownloadMonitor");
    spawnPoll();
}

// The loop is a poll task followed by a sleep task of its own, so that a wake cancels the wait
// without cancelling the loop.
void GlobalModelDownloadMonitor::spawnPoll() { pollingTask_->spawn("download poll", pollStep(weak_from_this())); }

boost::asio::awaitable<void> GlobalModelDownloadMonitor::pollStep(std::weak_ptr<GlobalModelDownloadMonitor> weak)
{
    GlobalModelDownloadMonitor* monitor = nullptr;
    if (auto self = weak.lock())
        monitor = self.get();
    if (!monitor)
        co_return;
    // The monitor is not held meanwhile: whoever releases it closes its tasks.
    const auto outcome = co_await monitor->pollDownloadActivity();
    auto self = weak.lock();
    if (!self)
        co_return;
    if (std::exchange(self->wakeRequested, false)) {
        self->spawnPoll();
        co_return;
    }
    const auto id = self->pollingTask_->spawn("download wait", sleepStep(weak, interval(outcome)));
    self->sleepTask = [weak, id] {
        if (auto monitor = weak.lock())
            monitor->pollingTask_->cancel(id);
    };
}

boost::asio::awaitable<void> GlobalModelDownloadMonitor::sleepStep(std::weak_ptr<GlobalModelDownloadMonitor> weak,
                                                                   runtime::Duration duration)
{
    // A cancelled wait ends quietly; the next poll follows at once.
    co_await runtime::sleepFor(duration);
    auto self = weak.lock();
    if (!self || self->pollingTask_->isClosed())
        co_return;
    self->sleepTask = {};
    self->wakeRequested = false;
    self->spawnPoll();
}

boost::asio::awaitable<GlobalModelDownloadMonitor::PollOutcome> GlobalModelDownloadMonitor::pollDownloadActivity()
{
    std::optional<ModelDownloadActivityResponse> answer;
    try {
        const auto body = co_await api_->get("/models/download/active", true);
        answer = json::decodeJSON<ModelDownloadActivityResponse>(body, json::KeyDecodingStrategy::convertFromSnakeCase);
    } catch (const std::exception&) {
        co_return PollOutcome::pollFailed;
    }
    // A closed loop (its monitor gone) touches nothing more.
    const auto state = co_await boost::asio::this_coro::cancellation_state;
    if (state.cancelled() != boost::asio::cancellation_type::none)
        co_return PollOutcome::pollFailed;
    const auto now = runtime::Runtime::current().clock().now();
    std::set<std::string> present;
    std::vector<ModelDownloadActivityEntry> visible;
    for (auto& entry : answer->downloads) {
        present.insert(entry.modelId);
        if (isActive(entry.status)) {
            terminalStatusObservedAt_.erase(entry.modelId);
            visible.push_back(std::move(entry));
            continue;
        }
        const auto seen = terminalStatusObservedAt_.try_emplace(entry.modelId, now).first->second;
        if (now - seen < terminalLinger)
            visible.push_back(std::move(entry));
    }
    std::erase_if(terminalStatusObservedAt_, [&](const auto& observed) { return !present.contains(observed.first); });
    const bool anyVisible = !visible.empty();
    showOrDismiss(std::move(visible));
    co_return anyVisible ? PollOutcome::downloadsVisible : PollOutcome::nothingToShow;
}

} // namespace nuvlo
