// Numbered audio handed to a recording as its devices hand it over, each buffer from a thread of
// its own: 16 kHz mono microphone buffers to the engine's tap, 100 ms cycles to the running
// system-output tap's device. Each sample differs from its neighbours, so audio lost, doubled or
// out of place shows in what a backup or the peer holds.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "Platform/Audio/AudioStreamBasicDescription.h"
#include "Platform/Headless/HeadlessAudioEngine.h"
#include "Platform/Headless/HeadlessProcessAudio.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo::testing {

class NumberedCapture {
public:
    // The next `frames` microphone samples; false when the engine took none. A device's thread
    // that has not come back from the tap within half a minute of real time ends the program: it
    // would hang every later step.
    bool deliverMicrophone(platform::headless::HeadlessAudioEngine& engine, std::uint32_t frames,
                           std::optional<runtime::TimePoint> firstFrameCaptured = std::nullopt);
    // Any buffer, as the device's thread hands it over (counted by nothing here).
    static bool deliverOnDeviceThread(platform::headless::HeadlessAudioEngine& engine, const platform::audio::PCMBuffer& buffer,
                                      std::optional<runtime::TimePoint> firstFrameCaptured = std::nullopt);
    // The next 100 ms of system-output samples in `format`, as one cycle of `device`; false when
    // the device took none.
    bool deliverSystemCycle(platform::headless::HeadlessProcessAudio& audio, platform::audio::AudioObjectID device,
                            const platform::audio::AudioStreamBasicDescription& format);

    // The 16-bit little-endian bytes of every microphone sample handed over.
    std::string microphoneBytes() const;
    // Every system-output sample handed over, as the 16-bit bytes the system-audio sender makes.
    std::string systemBytes() const;

private:
    std::uint64_t nextMicrophoneSample_ = 0;
    std::uint64_t nextSystemSample_ = 0;
};

} // namespace nuvlo::testing
