#include "Services/AudioProcessing/ProcessTapRecorder.h"

#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::audio {

ProcessTapRecorder::ProcessTapRecorder(std::filesystem::path fileURL, const std::shared_ptr<ProcessTap>& tap)
    : fileURL_(std::move(fileURL))
    , process_(tap->process())
    , tap_(tap)
    , core_(std::make_shared<TapRecorderCore>(
          "ProcessTapRecorder",
          TapRecorderCore::Behaviour{process_.name, "ProcessTapRecorder(" + fileURL_.filename().string() + ")", true}))
{
}

ProcessTapRecorder::~ProcessTapRecorder() { core_->detach(); }

void ProcessTapRecorder::setOnAudioDataAvailable(TapRecorderCore::Consumer callback)
{
    core_->onAudioDataAvailable = std::move(callback);
}

void ProcessTapRecorder::setOnRecordingFailure(std::function<void(const std::string&)> callback)
{
    core_->onRecordingFailure = std::move(callback);
}

void ProcessTapRecorder::start()
{
    if (core_->isRecording())
        return;
    auto tap = tap_.lock();
    if (!tap)
        throw TextError("Process tap unavailable");
    if (!tap->tapStreamDescription())
        throw TextError("Tap stream description not available");
    const auto format = platform::audio::AudioFormat::fromStreamDescription(*tap->tapStreamDescription());
    if (!format)
        throw TextError("Failed to create AVAudioFormat from stream description");
    tap.reset();
    core_->begin(*format, std::make_unique<WAVBackupFile>(fileURL_, format->sampleRate, format->channelCount));
    core_->runOnQueue([this, &format] {
        auto tap = tap_.lock();
        if (!tap)
            throw TextError("Process tap unavailable");
        tap->run(core_->queue(), core_->ioBlock(*format),
                 [weak = std::weak_ptr<TapRecorderCore>(core_)](ProcessTap&) {
                     // Closes the backup on the queue after the cycles handed over, so no cycle
                     // appends to a file being closed.
                     if (auto core = weak.lock())
                         core->end();
                 });
    });
    core_->setRecording(true);
}

void ProcessTapRecorder::stop()
{
    // A tap already gone has ended the recording as it went; the stop still waits for that end.
    auto tap = tap_.lock();
    core_->finish([&tap] {
        if (tap)
            tap->invalidate();
    });
}

} // namespace nuvlo::audio
