#include "Services/BackendSupervision/BackendResponsivenessMonitor.h"

#include <cmath>

#include <boost/asio/this_coro.hpp>
#include <fmt/format.h>

#include "Platform/Application.h"
#include "Platform/Bundle.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {

constexpr auto probeInterval = 5s;
constexpr auto probeTimeout = 4s;

boost::asio::awaitable<bool> isCancelled()
{
    auto state = co_await boost::asio::this_coro::cancellation_state;
    co_return state.cancelled() != boost::asio::cancellation_type::none;
}

// Sets an owner's flag for the life of a step and clears it however the step ends, unless the
// owner has gone meanwhile.
template <class Owner>
class WeakFlagScope {
public:
    WeakFlagScope(std::weak_ptr<Owner> owner, bool Owner::*flag)
        : owner_(std::move(owner))
        , flag_(flag)
    {
        if (auto self = owner_.lock())
            (*self).*flag_ = true;
    }
    ~WeakFlagScope()
    {
        if (auto self = owner_.lock())
            (*self).*flag_ = false;
    }
    WeakFlagScope(const WeakFlagScope&) = delete;
    WeakFlagScope& operator=(const WeakFlagScope&) = delete;

private:
    std::weak_ptr<Owner> owner_;
    bool Owner::*flag_;
};

} // namespace

BackendResponsivenessMonitor::BackendResponsivenessMonitor(BackendLink link,
                                                           std::shared_ptr<platform::Application> application,
                                                           std::shared_ptr<platform::AlertFactory> alerts,
                                                           platform::SystemLogger log)
    : link_(std::move(link))
    , application_(std::move(application))
    , alerts_(std::move(alerts))
    , log_(std::move(log))
{
}

BackendResponsivenessMonitor& BackendResponsivenessMonitor::shared()
{
    static const auto* const monitor = [] {
        auto& environment = platform::environment();
        platform::SystemLogger log(environment.systemLog, environment.mainBundle->bundleIdentifier().value_or("com.nuvlo.client"),
                                   "BackendResponsivenessMonitor");
        return new std::shared_ptr<BackendResponsivenessMonitor>(std::make_shared<BackendResponsivenessMonitor>(
            linkTo(APIClient::shared()), environment.application, environment.alerts, std::move(log)));
    }();
    return **monitor;
}

BackendResponsivenessMonitor::BackendLink BackendResponsivenessMonitor::linkTo(APIClient& client)
{
    return {.probe = [&client] { return client.probeHealth(probeTimeout); },
            .refresh = [&client] { return client.updatePortAndCheckStatus(); },
            .isShuttingDown = [] { return APIClient::isBackendShuttingDown(); }};
}

void BackendResponsivenessMonitor::start(RestartAction restartBackend)
{
    if (started_)
        return;
    started_ = true;
    restartBackend_ = std::move(restartBackend);
    tasks_.spawn("probe loop", probeLoop(weak_from_this()));
}

std::string BackendResponsivenessMonitor::offerInformativeText(double unresponsiveSeconds, bool automaticRestartAllowed)
{
    std::string text = fmt::format("It has not answered for about {} seconds.", std::llround(unresponsiveSeconds));
    if (automaticRestartAllowed)
        text += " If it is still not answering after a minute, Nuvlo restarts it automatically.";
    text += " Restarting ends whatever it is doing right now, such as a transcription or an agent task, and starts it again.";
    return text;
}

double BackendResponsivenessMonitor::now() const
{
    return std::chrono::duration<double>(runtime::Runtime::current().clock().now().time_since_epoch()).count();
}

BackendResponsivenessMonitor::BackendLink::Probe BackendResponsivenessMonitor::probeOf(const Weak& weak)
{
    auto self = weak.lock();
    return self ? self->link_.probe : nullptr;
}

boost::asio::awaitable<void> BackendResponsivenessMonitor::probeLoop(Weak weak)
{
    while (!co_await isCancelled()) {
        co_await runtime::sleepFor(probeInterval); // a cancelled pause counts as done
        if (weak.expired())
            co_return;
        co_await probeAndAct(weak);
    }
}

boost::asio::awaitable<void> BackendResponsivenessMonitor::probeAndAct(Weak weak)
{
    BackendLink::Probe probe;
    if (auto self = weak.lock(); self && !self->link_.isShuttingDown() && !self->isHandlingOffer_)
        probe = self->link_.probe;
    if (!probe)
        co_return;
    const bool healthy = co_await probe();

    std::optional<BackendResponsivenessTracker::Event> event;
    if (auto self = weak.lock(); self && !self->link_.isShuttingDown() && !self->isHandlingOffer_)
        event = self->tracker_.record(healthy, self->now());
    if (!event)
        co_return;
    switch (event->kind) {
    case BackendResponsivenessTracker::Event::Kind::offerRestart:
        co_await offerRestart(weak, event->unresponsiveSeconds);
        break;
    case BackendResponsivenessTracker::Event::Kind::restartAutomatically:
        co_await restartAutomatically(weak, event->unresponsiveSeconds);
        break;
    case BackendResponsivenessTracker::Event::Kind::answeredAfterOffer:
        if (auto self = weak.lock())
            self->log_.notice("✅ NUVLO: Backend answered again after a restart offer was shown");
        break;
    }
}

std::shared_ptr<platform::Alert> BackendResponsivenessMonitor::makeOffer(double unresponsiveSeconds)
{
    log_.notice(fmt::format("⚠️ NUVLO: Backend has not answered /health for {:.0f} seconds; offering a restart",
                            unresponsiveSeconds));
    const bool automaticRestartAllowed = tracker_.automaticRestartIsAllowed(now());
    application_->activate(true);

    auto alert = alerts_->makeAlert();
    alert->setStyle(platform::AlertStyle::warning);
    alert->setMessageText("Nuvlo's background service isn't responding");
    alert->setInformativeText(offerInformativeText(unresponsiveSeconds, automaticRestartAllowed));
    alert->addButton("Restart Now");
    alert->addButton("Wait");
    // The timer ends by itself at its first tick after the offer closed.
    tasks_.spawn("offer probes", offerTimer(weak_from_this(), alert));
    return alert;
}

boost::asio::awaitable<void> BackendResponsivenessMonitor::offerRestart(Weak weak, double unresponsiveSeconds)
{
    WeakFlagScope handling(weak, &BackendResponsivenessMonitor::isHandlingOffer_);
    std::shared_ptr<platform::Alert> alert;
    if (auto self = weak.lock())
        alert = self->makeOffer(unresponsiveSeconds);
    if (!alert)
        co_return;
    const auto response = co_await alert->runModal();

    if (response == restartNowResponse) {
        co_await restartAfterRecheck(weak, "at the user's request");
    } else if (response == restartAutomaticallyCode) {
        co_await restartAfterRecheck(weak, "automatically, after the restart offer went unanswered for a minute of silence");
    } else if (auto self = weak.lock(); self && response == answeredAgainCode) {
        self->log_.notice("✅ NUVLO: Backend recovered while the restart offer was open");
        self->tracker_.clearSilence();
    } else if (self) {
        self->log_.notice("ℹ️ NUVLO: User chose to keep waiting for the backend");
    }
}

boost::asio::awaitable<void> BackendResponsivenessMonitor::offerTimer(Weak weak, std::weak_ptr<platform::Alert> offer)
{
    while (co_await runtime::sleepFor(probeInterval)) {
        auto self = weak.lock();
        auto alert = offer.lock();
        if (!self || !alert || !alert->isRunning())
            co_return;
        self->probeWhileOfferIsOpen(alert);
    }
}

void BackendResponsivenessMonitor::probeWhileOfferIsOpen(const std::shared_ptr<platform::Alert>& offer)
{
    if (isProbingDuringOffer_)
        return; // one probe at a time
    isProbingDuringOffer_ = true;
    tasks_.spawn("offer probe", probeDuringOffer(weak_from_this(), offer));
}

boost::asio::awaitable<void> BackendResponsivenessMonitor::probeDuringOffer(Weak weak, std::weak_ptr<platform::Alert> offer)
{
    const auto probe = probeOf(weak);
    if (!probe)
        co_return;
    const bool healthy = co_await probe();
    auto self = weak.lock();
    if (!self)
        co_return;
    self->isProbingDuringOffer_ = false;
    const auto event = self->tracker_.record(healthy, self->now());
    auto alert = offer.lock();
    if (!event || !alert || !alert->isRunning())
        co_return; // after the offer closed the result is only recorded
    if (event->kind == BackendResponsivenessTracker::Event::Kind::restartAutomatically)
        alert->stopModal(restartAutomaticallyCode);
    else if (event->kind == BackendResponsivenessTracker::Event::Kind::answeredAfterOffer)
        alert->stopModal(answeredAgainCode);
}

boost::asio::awaitable<void> BackendResponsivenessMonitor::restartAutomatically(Weak weak, double unresponsiveSeconds)
{
    WeakFlagScope handling(weak, &BackendResponsivenessMonitor::isHandlingOffer_);
    if (auto self = weak.lock())
        self->log_.notice(fmt::format("⚠️ NUVLO: Backend has not answered /health for {:.0f} seconds", unresponsiveSeconds));
    std::string reason = fmt::format("automatically after {} seconds without an answer", std::llround(unresponsiveSeconds));
    co_await restartAfterRecheck(weak, std::move(reason));
}

boost::asio::awaitable<void> BackendResponsivenessMonitor::restartAfterRecheck(Weak weak, std::string reason)
{
    const auto probe = probeOf(weak);
    if (!probe)
        co_return;
    const bool responding = co_await probe();

    RestartAction restart;
    std::function<boost::asio::awaitable<void>()> refresh;
    if (auto self = weak.lock()) {
        if (responding) {
            self->log_.notice("✅ NUVLO: Backend recovered before it could be restarted; not restarting it");
            self->tracker_.clearSilence();
            co_return;
        }
        self->log_.notice("🔄 NUVLO: Restarting the unresponsive backend " + reason);
        restart = self->restartBackend_;
        refresh = self->link_.refresh;
    }
    if (!refresh)
        co_return;
    if (restart)
        co_await restart();
    if (weak.expired())
        co_return;
    co_await refresh();
    if (auto self = weak.lock())
        self->tracker_.clearSilence();
}

} // namespace nuvlo
