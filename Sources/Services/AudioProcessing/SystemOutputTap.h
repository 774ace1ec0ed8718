// Captures everything the computer plays except this application's own sounds, through a
// global process tap inside a private aggregate device.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Services/AudioProcessing/TapAggregateDevice.h"

namespace nuvlo::audio {

class SystemOutputTap {
public:
    using InvalidationHandler = std::function<void(SystemOutputTap&)>;

    SystemOutputTap() = default;
    // Releasing the tap invalidates it.
    ~SystemOutputTap();
    SystemOutputTap(const SystemOutputTap&) = delete;
    SystemOutputTap& operator=(const SystemOutputTap&) = delete;

    // Never fails; the outcome is `errorMessage()` and `tapStreamDescription()`.
    void activate();
    // Throws TextError; runs at most once per activation.
    void run(const boost::asio::any_io_executor& queue, AudioDeviceIOBlock ioBlock,
             InvalidationHandler invalidationHandler);
    void invalidate();

    bool activated() const { return activated_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    const std::optional<AudioStreamBasicDescription>& tapStreamDescription() const
    {
        return device_.tapStreamDescription;
    }
    platform::audio::AudioObjectID processTapID() const { return device_.processTapID; }
    platform::audio::AudioObjectID aggregateDeviceID() const { return device_.aggregateDeviceID; }

private:
    void prepare();

    std::optional<std::string> errorMessage_;
    TapAggregateDevice device_;
    InvalidationHandler invalidationHandler_;
    bool activated_ = false;
};

} // namespace nuvlo::audio
