// Captures what one application plays, together with its helper processes, through a process
// tap inside a private aggregate device whose IO procedure hands every cycle to a block on the
// recorder's strand. Activation, invalidation and the error are main-thread business.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Runtime/Observable.h"
#include "Services/AudioProcessing/AudioProcess.h"
#include "Services/AudioProcessing/TapAggregateDevice.h"

namespace nuvlo::audio {

class ProcessTap {
public:
    using InvalidationHandler = std::function<void(ProcessTap&)>;

    ProcessTap(AudioProcess process, bool muteWhenRunning);
    // Releasing the tap invalidates it.
    ~ProcessTap();
    ProcessTap(const ProcessTap&) = delete;
    ProcessTap& operator=(const ProcessTap&) = delete;

    // Never fails; the outcome is `errorMessage()` (none: ready) and `tapStreamDescription()`.
    void activate();
    // Throws TextError.
    void run(const boost::asio::any_io_executor& queue, AudioDeviceIOBlock ioBlock,
             InvalidationHandler invalidationHandler);
    void invalidate();

    const AudioProcess& process() const { return process_; }
    bool muteWhenRunning() const { return muteWhenRunning_; }
    bool activated() const { return activated_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_.get(); }
    runtime::Observable<std::optional<std::string>>& observableErrorMessage() { return errorMessage_; }
    const std::optional<AudioStreamBasicDescription>& tapStreamDescription() const
    {
        return device_.tapStreamDescription;
    }
    platform::audio::AudioObjectID processTapID() const { return device_.processTapID; }
    platform::audio::AudioObjectID aggregateDeviceID() const { return device_.aggregateDeviceID; }

    // The family of a bundle identifier for taps: what comes before its first helper piece.
    static std::string parentBundleIDForProcessTap(const std::string& bundleID);

private:
    void prepare(platform::audio::AudioObjectID selectedObjectID);
    std::vector<platform::audio::AudioObjectID> processObjectIDsForTap(platform::audio::AudioObjectID selected);

    AudioProcess process_;
    bool muteWhenRunning_;
    runtime::Observable<std::optional<std::string>> errorMessage_;
    TapAggregateDevice device_;
    InvalidationHandler invalidationHandler_;
    bool activated_ = false;
};

} // namespace nuvlo::audio
