#include "Services/AudioProcessing/SystemOutputTapRecorder.h"

#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::audio {

SystemOutputTapRecorder::SystemOutputTapRecorder(std::filesystem::path fileURL, std::shared_ptr<SystemOutputTap> tap)
    : fileURL_(std::move(fileURL))
    , tap_(std::move(tap))
    , core_(std::make_shared<TapRecorderCore>("SystemOutputTapRecorder",
                                              TapRecorderCore::Behaviour{std::nullopt, std::nullopt, false}))
{
}

SystemOutputTapRecorder::~SystemOutputTapRecorder() { core_->detach(); }

void SystemOutputTapRecorder::setOnAudioDataAvailable(TapRecorderCore::Consumer callback)
{
    core_->onAudioDataAvailable = std::move(callback);
}

void SystemOutputTapRecorder::start()
{
    if (core_->isRecording())
        return;
    std::optional<platform::audio::AudioFormat> format;
    if (tap_->tapStreamDescription())
        format = platform::audio::AudioFormat::fromStreamDescription(*tap_->tapStreamDescription());
    if (!format)
        throw TextError("Global system output tap stream description is unavailable");
    core_->begin(*format, std::make_unique<WAVBackupFile>(fileURL_, format->sampleRate, format->channelCount));
    core_->setRecording(true);
    tap_->run(core_->queue(), core_->ioBlock(*format), [weak = std::weak_ptr<TapRecorderCore>(core_)](SystemOutputTap&) {
        // Closes the backup on the queue after the cycles handed over.
        if (auto core = weak.lock())
            core->end();
    });
}

void SystemOutputTapRecorder::stop()
{
    core_->finish([this] { tap_->invalidate(); });
}

} // namespace nuvlo::audio
