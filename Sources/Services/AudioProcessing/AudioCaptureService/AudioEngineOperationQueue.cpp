#include "Services/AudioProcessing/AudioCaptureService/AudioEngineOperationQueue.h"

#include <chrono>

#include <boost/asio/detached.hpp>
#include <boost/asio/error.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/system/system_error.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"
#include "Services/AudioProcessing/AudioStreamResampler.h"
#include "Platform/Runtime/RunOn.h"

namespace nuvlo::audio {

using namespace platform::audio;

namespace {

boost::asio::awaitable<void> perform(std::function<void()> body)
{
    body();
    co_return;
}

void installAndPrepareTapOnce(AudioEngine& engine, const AudioFormat& targetFormat,
                              const AudioEngine::TapBlock& bufferHandler)
{
    engine.removeTap();
    const auto inputFormat = engine.inputFormat();
    if (!(inputFormat.sampleRate > 0) || inputFormat.channelCount == 0)
        throw AudioCaptureError(AudioCaptureError::Kind::noInputFormat);
    if (!AudioStreamResampler::accepts(inputFormat) || !engine.canConvert(inputFormat, targetFormat))
        throw AudioCaptureError(AudioCaptureError::Kind::converterCreationFailed);
    engine.installTap(AudioEngineOperationQueue::tapBufferSize, inputFormat, bufferHandler);
    engine.prepare();
}

void pauseAndRemoveTapNow(AudioEngine& engine)
{
    if (engine.isRunning())
        engine.pause();
    engine.removeTap();
}

} // namespace

AudioEngineOperationQueue::AudioEngineOperationQueue()
    : queue_(boost::asio::make_strand(runtime::Runtime::current().backgroundExecutor()))
{
}

boost::asio::awaitable<void> AudioEngineOperationQueue::run(std::function<void()> body)
{
    co_await runtime::runOn(queue_, perform(std::move(body)));
}

boost::asio::awaitable<void> AudioEngineOperationQueue::installAndPrepareTap(std::shared_ptr<AudioEngine> engine,
                                                                             AudioFormat targetFormat, int maxRetries,
                                                                             std::uint64_t retryDelayNanoseconds,
                                                                             AudioEngine::TapBlock bufferHandler)
{
    for (int attempt = 0;; ++attempt) {
        std::function<void()> once = [engine, targetFormat, bufferHandler] {
            installAndPrepareTapOnce(*engine, targetFormat, bufferHandler);
        };
        std::exception_ptr failure;
        try {
            co_await run(std::move(once));
            co_return;
        } catch (...) {
            failure = std::current_exception();
        }
        if (!isAudioCaptureError(failure, AudioCaptureError::Kind::noInputFormat) || attempt >= maxRetries)
            std::rethrow_exception(failure);
        const bool elapsed = co_await runtime::sleepFor(std::chrono::nanoseconds(retryDelayNanoseconds));
        if (!elapsed)
            throw boost::system::system_error(boost::asio::error::operation_aborted);
    }
}

boost::asio::awaitable<void> AudioEngineOperationQueue::start(std::shared_ptr<AudioEngine> engine)
{
    std::function<void()> body = [engine] {
        if (!engine->isRunning())
            engine->start();
    };
    co_await run(std::move(body));
}

boost::asio::awaitable<void> AudioEngineOperationQueue::pauseAndRemoveTap(std::shared_ptr<AudioEngine> engine)
{
    std::function<void()> body = [engine] { pauseAndRemoveTapNow(*engine); };
    co_await run(std::move(body));
}

void AudioEngineOperationQueue::pauseAndRemoveTapLater(std::shared_ptr<AudioEngine> engine)
{
    boost::asio::post(queue_, [engine] { pauseAndRemoveTapNow(*engine); });
}

void AudioEngineOperationQueue::pauseLater(std::shared_ptr<AudioEngine> engine, std::function<void()> paused)
{
    boost::asio::post(queue_, [engine, main = runtime::Runtime::current().mainExecutor(), paused = std::move(paused)] {
        if (engine->isRunning())
            engine->pause();
        boost::asio::post(main, paused);
    });
}

} // namespace nuvlo::audio
