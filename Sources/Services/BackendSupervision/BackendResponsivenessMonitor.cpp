#include "Services/BackendSupervision/BackendResponsivenessMonitor.h"

#include <cmath>

#include <fmt/format.h>

#include "Platform/Application.h"
#include "Platform/Bundle.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {

constexpr auto probeInterval = 5s;
constexpr auto probeTimeout = 4s;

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
    const auto self = weak.lock();
    return self ? self->link_.probe : nullptr;
}

BackendResponsivenessMonitor::BackendLink::Probe BackendResponsivenessMonitor::idleProbeOf(const Weak& weak)
{
    const auto self = weak.lock();
    if (!self || self->link_.isShuttingDown() || self->isHandlingOffer_)
        return nullptr;
    return self->link_.probe;
}

boost::asio::awaitable<void> BackendResponsivenessMonitor::probeLoop(Weak weak)
{
    while (!co_await runtime::thisTaskCancelled()) {
        co_await runtime::sleepFor(probeInterval); // a cancelled pause counts as done
        auto step = probeAndAct(weak);
        co_await std::move(step);
    }
}

// What a probe's answer leads to, or nothing once the monitor is gone, shuts down or handles an offer.
std::optional<BackendResponsivenessTracker::Event> BackendResponsivenessMonitor::recordIfIdle(const Weak& weak, bool healthy)
{
    const auto self = weak.lock();
    if (!self || self->link_.isShuttingDown() || self->isHandlingOffer_)
        return std::nullopt;
    return self->tracker_.record(healthy, self->now());
}

boost::asio::awaitable<void> BackendResponsivenessMonitor::probeAndAct(Weak weak)
{
    auto probe = idleProbeOf(weak);
    if (!probe)
        co_return;
    auto probing = probe();
    const bool healthy = co_await std::move(probing);
    auto event = recordIfIdle(weak, healthy);
    if (!event)
        co_return;
    using Kind = BackendResponsivenessTracker::Event::Kind;
    const double seconds = event->unresponsiveSeconds;
    if (event->kind == Kind::offerRestart)
        co_await offerRestart(weak, seconds);
    else if (event->kind == Kind::restartAutomatically)
        co_await restartAutomatically(weak, seconds);
    else
        notice(weak, "✅ NUVLO: Backend answered again after a restart offer was shown");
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

std::shared_ptr<platform::Alert> BackendResponsivenessMonitor::offerOf(const Weak& weak, double unresponsiveSeconds)
{
    const auto self = weak.lock();
    return self ? self->makeOffer(unresponsiveSeconds) : nullptr;
}

void BackendResponsivenessMonitor::notice(const Weak& weak, const std::string& line)
{
    if (const auto self = weak.lock())
        self->log_.notice(line);
}

void BackendResponsivenessMonitor::clearSilence(const Weak& weak)
{
    if (const auto self = weak.lock())
        self->tracker_.clearSilence();
}

boost::asio::awaitable<void> BackendResponsivenessMonitor::offerRestart(Weak weak, double unresponsiveSeconds)
{
    WeakFlagScope handling(weak, &BackendResponsivenessMonitor::isHandlingOffer_);
    const auto alert = offerOf(weak, unresponsiveSeconds);
    if (!alert)
        co_return;
    const auto response = co_await alert->runModal();
    if (response == restartNowResponse || response == restartAutomaticallyCode) {
        std::string reason = response == restartNowResponse
            ? "at the user's request"
            : "automatically, after the restart offer went unanswered for a minute of silence";
        co_await restartAfterRecheck(weak, std::move(reason));
    } else if (response == answeredAgainCode) {
        notice(weak, "✅ NUVLO: Backend recovered while the restart offer was open");
        clearSilence(weak);
    } else {
        notice(weak, "ℹ️ NUVLO: User chose to keep waiting for the backend");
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
    notice(weak, fmt::format("⚠️ NUVLO: Backend has not answered /health for {:.0f} seconds", unresponsiveSeconds));
    std::string reason = fmt::format("automatically after {} seconds without an answer", std::llround(unresponsiveSeconds));
    co_await restartAfterRecheck(weak, std::move(reason));
}

// The restart and the refresh after it, or nothing once the monitor is gone.
BackendResponsivenessMonitor::RestartSteps BackendResponsivenessMonitor::restartStepsOf(const Weak& weak)
{
    const auto self = weak.lock();
    if (!self)
        return {};
    return {self->restartBackend_, self->link_.refresh};
}

boost::asio::awaitable<void> BackendResponsivenessMonitor::restartAfterRecheck(Weak weak, std::string reason)
{
    const auto probe = probeOf(weak);
    if (!probe)
        co_return;
    const bool responding = co_await probe();
    if (responding) {
        notice(weak, "✅ NUVLO: Backend recovered before it could be restarted; not restarting it");
        clearSilence(weak);
        co_return;
    }
    notice(weak, "🔄 NUVLO: Restarting the unresponsive backend " + reason);
    const auto steps = restartStepsOf(weak);
    if (!steps.refresh)
        co_return;
    if (steps.restart)
        co_await steps.restart();
    if (weak.expired())
        co_return;
    co_await steps.refresh();
    clearSilence(weak);
}

} // namespace nuvlo
