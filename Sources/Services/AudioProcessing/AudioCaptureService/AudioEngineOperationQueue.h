// Runs every operation on one microphone engine on a serial queue of its own (a strand on the
// background pool), so that installing the tap, preparing, starting and pausing never overlap
// and never run on the main thread. Callers await each operation and resume on their own
// executor. Made with make_shared and held by callers across their waits.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/awaitable.hpp>

#include "Platform/Audio/AudioEngine.h"

namespace nuvlo::audio {

class AudioEngineOperationQueue {
public:
    static constexpr std::string_view label = "com.nuvlo.audio-capture.engine-operations";
    static constexpr std::uint32_t tapBufferSize = 1024;

    AudioEngineOperationQueue();

    // Removes any tap, checks the input format and the conversion to `targetFormat`, installs a
    // 1024-frame tap that hands each buffer and the input format to `bufferHandler` (on the audio
    // thread) and prepares the engine. A missing input format is tried again up to `maxRetries`
    // times, `retryDelayNanoseconds` apart on the caller's clock; anything else fails at once.
    boost::asio::awaitable<void> installAndPrepareTap(std::shared_ptr<platform::audio::AudioEngine> engine,
                                                      platform::audio::AudioFormat targetFormat, int maxRetries,
                                                      std::uint64_t retryDelayNanoseconds,
                                                      platform::audio::AudioEngine::TapBlock bufferHandler);
    // Starts a stopped engine; a running one is left as it is.
    boost::asio::awaitable<void> start(std::shared_ptr<platform::audio::AudioEngine> engine);
    // Pauses a running engine, then removes the tap either way.
    boost::asio::awaitable<void> pauseAndRemoveTap(std::shared_ptr<platform::audio::AudioEngine> engine);
    // The same, submitted without waiting for it.
    void pauseAndRemoveTapLater(std::shared_ptr<platform::audio::AudioEngine> engine);
    // Pauses a running engine, submitted without waiting; `paused` then runs on the main executor.
    void pauseLater(std::shared_ptr<platform::audio::AudioEngine> engine, std::function<void()> paused);

private:
    boost::asio::awaitable<void> run(std::function<void()> body);

    boost::asio::any_io_executor queue_;
};

} // namespace nuvlo::audio
