#include "App/Meeting/Recorder/MicrophoneRecording.h"

#include <algorithm>

#include <boost/asio/post.hpp>

#include "App/Meeting/Recorder/AudioError.h"
#include "App/Meeting/Recorder/MicrophoneBlockConverter.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "Platform/Audio/AudioEngine.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::meeting {

std::shared_ptr<MicrophoneRecording> MicrophoneRecording::make(std::shared_ptr<MicrophoneBackupWriter> backup,
                                                               RecordingClock& clock, audio::SecondsClock uptime,
                                                               Events events)
{
    return std::shared_ptr<MicrophoneRecording>(
        new MicrophoneRecording(std::move(backup), clock, std::move(uptime), std::move(events)));
}

MicrophoneRecording::MicrophoneRecording(std::shared_ptr<MicrophoneBackupWriter> backup, RecordingClock& clock,
                                         audio::SecondsClock uptime, Events events)
    : clock_(clock)
    , events_(std::move(events))
    , stream_(MicrophoneRecordingStream::make(std::move(backup), uptime, events_.sendFailed))
    , livenessTracker_(uptime)
    , silenceTracker_(uptime)
{
}

MicrophoneRecording::~MicrophoneRecording() { removeTap(); }

void MicrophoneRecording::startEngine(platform::audio::AudioEngineFactory& engines)
{
    engine_ = engines.makeEngine();
    std::weak_ptr<platform::audio::AudioEngine> observed = engine_;
    engine_->setConfigurationChangeHandler(
        [weak = weak_from_this(), observed, main = runtime::Runtime::current().mainExecutor()] {
            boost::asio::post(main, [weak, observed] {
                auto self = weak.lock();
                if (self && self->engine_ && self->engine_ == observed.lock() && self->events_.deviceChanged)
                    self->events_.deviceChanged();
            });
        });
    const auto format = engine_->inputFormat();
    if (!(format.sampleRate > 0) || format.channelCount == 0)
        throw AudioError(AudioError::Kind::invalidFormat);
    converter_ = std::make_shared<MicrophoneBlockConverter>();
    converter_->reset(format.sampleRate);
    // The tap holds the recording raw: removing it (stop, destruction) waits out a delivery.
    engine_->installTap(bufferFrames, format,
                        [this, converter = converter_](const platform::audio::PCMBuffer& buffer,
                                                       const platform::audio::AudioFormat&) { capture(*converter, buffer); });
    engine_->prepare();
    engine_->start();
    livenessTracker_.arm();
    silenceTracker_.arm();
}

void MicrophoneRecording::capture(MicrophoneBlockConverter& converter, const platform::audio::PCMBuffer& buffer)
{
    livenessTracker_.markActivity();
    auto block = converter.convert(buffer);
    if (!block)
        return;
    silenceTracker_.markBuffer(block->silent);
    if (events_.levelChanged)
        events_.levelChanged(block->level);
    const double start = chunkStartElapsed(block->frames);
    stream_->submit(std::make_shared<const std::string>(std::move(block->bytes)), start);
}

double MicrophoneRecording::chunkStartElapsed(std::uint32_t frames)
{
    // Counted in converted frames, so that a replay's timing lands where the backend's byte
    // count put that audio, even while the rate estimate is still settling; never ahead of the
    // clock's own reading.
    const auto before = framesCaptured_.fetch_add(frames);
    return std::max(0.0, std::min(before / sampleRate, clock_.elapsedSeconds() - frames / sampleRate));
}

void MicrophoneRecording::removeTap()
{
    if (engine_)
        engine_->removeTap();
}

void MicrophoneRecording::drainCapture()
{
    removeTap();
    if (!converter_)
        return;
    auto tail = std::exchange(converter_, nullptr)->drain();
    if (tail.frames == 0)
        return;
    const double start = chunkStartElapsed(tail.frames);
    stream_->submit(std::make_shared<const std::string>(std::move(tail.bytes)), start);
}

void MicrophoneRecording::stopEngine()
{
    if (engine_)
        engine_->setConfigurationChangeHandler({});
    livenessTracker_.disarm();
    silenceTracker_.disarm();
    drainCapture();
    if (!engine_)
        return;
    engine_->pause();
    engine_.reset();
}

} // namespace nuvlo::meeting
