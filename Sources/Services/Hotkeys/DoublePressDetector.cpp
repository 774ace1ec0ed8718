#include "Services/Hotkeys/DoublePressDetector.h"

#include <string>
#include <vector>

#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "Platform/KeyEvents.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/Hotkeys/HotkeyClock.h"
#include "Support/Logging/DebugPrint.h"

namespace nuvlo {

namespace {

constexpr auto deviceIndependentFlags = platform::KeyModifiers(0xFFFF0000u);
constexpr std::string_view prefix = "🔍 [DoublePressDetector] ";

std::string symbols(platform::KeyModifiers flags)
{
    std::string text;
    for (const auto key : allModifierKeys) {
        if (platform::contains(flags, flag(key)))
            text += (text.empty() ? "" : "+") + std::string(symbol(key));
    }
    return text.empty() ? "(none)" : text;
}

template <class Map>
std::string keySymbols(const Map& map)
{
    std::string text;
    for (const auto& [key, value] : map)
        text += (text.empty() ? "" : ", ") + std::string(symbol(key));
    return text;
}

} // namespace

std::shared_ptr<DoublePressDetector> DoublePressDetector::make()
{
    return std::shared_ptr<DoublePressDetector>(new DoublePressDetector());
}

std::optional<double> DoublePressDetector::threshold(ModifierKey key) const
{
    const auto found = doublePressThresholds_.find(key);
    return found == doublePressThresholds_.end() ? std::nullopt : std::optional(found->second);
}

void DoublePressDetector::registerCallback(ModifierKey key, std::optional<double> doublePressThreshold,
                                           Callback onDoublePress, ReleaseCallback onRelease)
{
    callbacks_[key] = std::move(onDoublePress);
    if (doublePressThreshold)
        doublePressThresholds_[key] = *doublePressThreshold;
    else
        doublePressThresholds_.erase(key);
    if (onRelease) {
        releaseCallbacks_[key] = std::move(onRelease);
        releasesKeptForHold_.erase(key);
    }
    debugPrint(fmt::format("{}Registered callback for {} ({})", prefix, symbol(key), rawValue(key)));
    debugPrint(fmt::format("{}Total callbacks registered: {}, release callbacks: {}", prefix, callbacks_.size(),
                           releaseCallbacks_.size()));
    if (isActive_) {
        debugPrint(fmt::format("{}Already active, no need to start monitoring", prefix));
        return;
    }
    debugPrint(fmt::format("{}Not active, starting monitoring...", prefix));
    startMonitoring();
}

void DoublePressDetector::clearAllCallbacks()
{
    callbacks_.clear();
    doublePressThresholds_.clear();
    lastPressTimestamps_.clear();
    // A second press still held keeps its release, so letting go still ends what it started.
    std::erase_if(releaseCallbacks_, [this](const auto& entry) { return !activeDoublePresses_.count(entry.first); });
    for (const auto& [key, callback] : releaseCallbacks_)
        releasesKeptForHold_.insert(key);
    stopMonitoringWhenIdle();
}

void DoublePressDetector::stopMonitoringWhenIdle()
{
    if (callbacks_.empty() && activeDoublePresses_.empty())
        stopMonitoring();
}

void DoublePressDetector::startMonitoring()
{
    if (isActive_) {
        debugPrint(fmt::format("{}startMonitoring called but already active", prefix));
        return;
    }
    debugPrint(fmt::format("{}Starting flags change monitoring...", prefix));
    // Each change is handled in its own main-thread task, in the order the changes came.
    std::weak_ptr<DoublePressDetector> weak = weak_from_this();
    auto handle = [weak](const platform::KeyEvent& event) {
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak, flags = event.modifiers] {
            if (auto detector = weak.lock())
                detector->handleFlagsChanged(flags);
        });
    };
    auto& keyEvents = *platform::environment().keyEvents;
    globalFlagsMonitor_ = keyEvents.addGlobalMonitor(platform::KeyEventType::flagsChanged, handle);
    localFlagsMonitor_ = keyEvents.addLocalMonitor(platform::KeyEventType::flagsChanged,
                                                   [handle](const platform::KeyEvent& event) {
                                                       handle(event);
                                                       return std::optional(event);
                                                   });
    isActive_ = globalFlagsMonitor_ || localFlagsMonitor_;
    debugPrint(fmt::format("{}Monitoring state: global={}, local={}", prefix, globalFlagsMonitor_.has_value(),
                           localFlagsMonitor_.has_value()));
    if (!globalFlagsMonitor_)
        debugPrint(fmt::format("{}⚠️ FAILED to create global monitor - check Input Monitoring permissions!", prefix));
}

void DoublePressDetector::stopMonitoring()
{
    if (!isActive_)
        return;
    globalFlagsMonitor_.reset();
    localFlagsMonitor_.reset();
    isActive_ = false;
    lastPressTimestamps_.clear();
    previousModifierFlags_ = platform::KeyModifiers::none;
    activeDoublePresses_.clear();
    for (const auto key : releasesKeptForHold_)
        releaseCallbacks_.erase(key);
    releasesKeptForHold_.clear();
}

void DoublePressDetector::forgetPendingPresses()
{
    lastPressTimestamps_.clear();
    // Only the holds still in progress stay down, so their release is still seen.
    previousModifierFlags_ = platform::KeyModifiers::none;
    for (const auto& [key, since] : activeDoublePresses_)
        previousModifierFlags_ = previousModifierFlags_ | flag(key);
}

void DoublePressDetector::endHolds()
{
    const auto now = hotkeyNow();
    // Copied first: a release callback may change the registrations.
    std::vector<ModifierKey> held;
    for (const auto& [key, since] : activeDoublePresses_)
        held.push_back(key);
    for (const auto key : held)
        release(key, now);
    forgetPendingPresses();
    stopMonitoringWhenIdle();
}

void DoublePressDetector::handleFlagsChanged(platform::KeyModifiers flags)
{
    const auto now = hotkeyNow();
    const auto current = flags & deviceIndependentFlags;
    if (!isSuspended && !callbacks_.empty())
        logChange(current);
    for (const auto key : allModifierKeys) {
        // While suspended only the holds begun before are followed, to their release.
        const bool held = activeDoublePresses_.count(key) > 0;
        if (!held && (isSuspended || !callbacks_.count(key)))
            continue;
        const bool wasDown = platform::contains(previousModifierFlags_, flag(key));
        const bool isDown = platform::contains(current, flag(key));
        if (wasDown && !isDown) {
            debugPrint(fmt::format("{}{} KEY UP detected", prefix, symbol(key)));
            release(key, now);
        } else if (!wasDown && isDown && !isSuspended) {
            debugPrint(fmt::format("{}{} KEY DOWN detected", prefix, symbol(key)));
            press(key, now);
        }
    }
    if (!isSuspended)
        previousModifierFlags_ = current;
    stopMonitoringWhenIdle();
}

void DoublePressDetector::press(ModifierKey key, runtime::TimePoint now)
{
    const auto pending = lastPressTimestamps_.find(key);
    if (pending != lastPressTimestamps_.end()) {
        const auto limit = threshold(key).value_or(doublePressThreshold);
        const auto delta = now - pending->second;
        debugPrint(fmt::format("{}Checking for double-press: timeDelta={:.3f}s, threshold={:.3f}s", prefix,
                               hotkeySeconds(delta), limit));
        if (delta <= hotkeyInterval(limit)) {
            debugPrint(fmt::format("{}🎯🎯🎯 DOUBLE-PRESS DETECTED: {}+{}!", prefix, symbol(key), symbol(key)));
            lastPressTimestamps_.erase(pending);
            if (releaseCallbacks_.count(key)) {
                activeDoublePresses_[key] = now;
                debugPrint(fmt::format("{}Started tracking hold for {} (push-to-talk mode)", prefix, symbol(key)));
            }
            debugPrint(fmt::format("{}Firing callback for {}...", prefix, symbol(key)));
            // The callback may change the registrations; it runs from a copy.
            auto callback = callbacks_.at(key);
            callback(key);
            debugPrint(fmt::format("{}Callback fired successfully", prefix));
            return;
        }
        debugPrint(fmt::format("{}Time delta too large ({:.3f}s > {:.3f}s), recording as new first press", prefix,
                               hotkeySeconds(delta), limit));
    } else {
        debugPrint(fmt::format("{}First press of {}, recording timestamp", prefix, symbol(key)));
    }
    lastPressTimestamps_[key] = now;
}

void DoublePressDetector::release(ModifierKey key, runtime::TimePoint now)
{
    const auto held = activeDoublePresses_.find(key);
    if (held == activeDoublePresses_.end())
        return;
    const auto hold = hotkeySeconds(now - held->second);
    activeDoublePresses_.erase(held);
    debugPrint(fmt::format("{}🏁 RELEASE after double-press: {} (held for {:.3f}s)", prefix, symbol(key), hold));
    const auto found = releaseCallbacks_.find(key);
    if (found == releaseCallbacks_.end())
        return;
    debugPrint(fmt::format("{}Firing release callback for {}...", prefix, symbol(key)));
    auto callback = found->second;
    if (releasesKeptForHold_.erase(key))
        releaseCallbacks_.erase(found);
    callback(key, hold);
    debugPrint(fmt::format("{}Release callback fired successfully", prefix));
}

void DoublePressDetector::logChange(platform::KeyModifiers current) const
{
    debugPrint(fmt::format("{}flagsChanged event received", prefix));
    debugPrint("   previousFlags: " + symbols(previousModifierFlags_));
    debugPrint("   currentFlags: " + symbols(current));
    debugPrint("   registered callbacks for: " + keySymbols(callbacks_));
    if (!activeDoublePresses_.empty())
        debugPrint("   active holds: " + keySymbols(activeDoublePresses_));
}

} // namespace nuvlo
