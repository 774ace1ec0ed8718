// Recognises a second press of a lone modifier key within a threshold, in this program and in
// all others, and for modifiers that ask for it, measures how long that second press is held.
// Only registered modifiers are watched. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "Platform/KeyModifiers.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/Subscription.h"
#include "Services/Hotkeys/ModifierKey.h"

namespace nuvlo {

class DoublePressDetector : public std::enable_shared_from_this<DoublePressDetector> {
public:
    using Callback = std::function<void(ModifierKey)>;
    // The modifier and how long its second press was held, in seconds.
    using ReleaseCallback = std::function<void(ModifierKey, double)>;

    static std::shared_ptr<DoublePressDetector> make();

    // Replaces the modifier's callback; a threshold of none makes the default apply; a release
    // callback, when given, replaces an earlier one. Starts monitoring when needed.
    void registerCallback(ModifierKey key, std::optional<double> doublePressThreshold, Callback onDoublePress,
                          ReleaseCallback onRelease = {});
    // Forgets every registration and stops monitoring, but for a second press still held: its
    // release callback stays, and is followed, until that press is let go.
    void clearAllCallbacks();
    void startMonitoring();
    void stopMonitoring();
    // Forgets pending first presses and the modifiers seen held, as after a suspension; a second
    // press still held stays held.
    void forgetPendingPresses();
    // Ends every second press still held as its release would, then forgets every press and
    // modifier seen held: a key-up that comes later ends nothing, and the next press is a first one.
    void endHolds();

    bool isActive() const { return isActive_; }
    bool hasCallbacks() const { return !callbacks_.empty(); }
    bool hasReleaseCallback(ModifierKey key) const { return releaseCallbacks_.count(key) > 0; }
    std::optional<double> threshold(ModifierKey key) const;

    // For modifiers without a threshold of their own, in seconds.
    double doublePressThreshold = 0.3;
    // While true, modifier changes are ignored (the held modifiers are not followed either), but
    // for the release of a second press held since before.
    bool isSuspended = false;

private:
    DoublePressDetector() = default;

    // One modifier change: the flags held now.
    void handleFlagsChanged(platform::KeyModifiers flags);

    void stopMonitoringWhenIdle();
    void press(ModifierKey key, runtime::TimePoint now);
    void release(ModifierKey key, runtime::TimePoint now);
    void logChange(platform::KeyModifiers current) const;

    std::map<ModifierKey, double> doublePressThresholds_;
    std::map<ModifierKey, runtime::TimePoint> lastPressTimestamps_;
    platform::KeyModifiers previousModifierFlags_ = platform::KeyModifiers::none;
    std::optional<runtime::Subscription> globalFlagsMonitor_;
    std::optional<runtime::Subscription> localFlagsMonitor_;
    std::map<ModifierKey, Callback> callbacks_;
    std::map<ModifierKey, ReleaseCallback> releaseCallbacks_;
    std::map<ModifierKey, runtime::TimePoint> activeDoublePresses_;
    // Release callbacks kept past `clearAllCallbacks` for the hold in progress, dropped at its release.
    std::set<ModifierKey> releasesKeptForHold_;
    bool isActive_ = false;
};

} // namespace nuvlo
