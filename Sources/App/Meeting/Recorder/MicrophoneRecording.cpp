#include "App/Meeting/Recorder/MicrophoneRecording.h"

#include <utility>

#include <boost/asio/post.hpp>

#include "App/Meeting/Recorder/AudioError.h"
#include "App/Meeting/Recorder/MicrophoneBlockConverter.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "Platform/Audio/AudioEngine.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/AudioStreamResampler.h"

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
    if (!audio::AudioStreamResampler::accepts(format))
        throw AudioError(AudioError::Kind::invalidFormat);
    converter_ = std::make_shared<MicrophoneBlockConverter>();
    converter_->reset(format.sampleRate);
    // The tap holds the recording raw: removing it (stop, destruction) waits out a delivery.
    engine_->installTap(bufferFrames, format,
                        [this, converter = converter_](const platform::audio::PCMBuffer& buffer,
                                                       const platform::audio::AudioFormat&,
                                                       const platform::audio::AudioTimeStamp& when) {
                            capture(*converter, buffer, when);
                        });
    engine_->prepare();
    engine_->start();
    livenessTracker_.arm();
    silenceTracker_.arm();
}

void MicrophoneRecording::capture(MicrophoneBlockConverter& converter, const platform::audio::PCMBuffer& buffer,
                                  const platform::audio::AudioTimeStamp& when)
{
    livenessTracker_.markActivity();
    auto block = converter.convert(buffer);
    if (!block)
        return;
    silenceTracker_.markBuffer(block->silent);
    if (events_.levelChanged)
        events_.levelChanged(block->level);
    if (block->frames == 0)
        return;
    const double captured = clock_.elapsedSeconds(double(when.mHostTime) * 1e-9) - block->leadSeconds;
    const double start = timeline_.place(captured, block->frames / sampleRate);
    stream_->submit(std::make_shared<const std::string>(std::move(block->bytes)), start);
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
    const double start = timeline_.follow(tail.frames / sampleRate);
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
