// Records a process tap: a WAV backup in the tap's own format, a smoothed level for the user
// interface, and 16 kHz mono float blocks for its consumer, all per cycle on its own strand.
// Unreadable audio five cycles in a row is reported once, naming the application.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Services/AudioProcessing/AudioProcess.h"
#include "Services/AudioProcessing/ProcessTap.h"
#include "Services/AudioProcessing/TapRecorderCore.h"

namespace nuvlo::audio {

class ProcessTapRecorder {
public:
    // Refers to the tap weakly: the recorder never keeps it alive.
    ProcessTapRecorder(std::filesystem::path fileURL, const std::shared_ptr<ProcessTap>& tap);
    // Closes the backup; the consumer is not called once it returns.
    ~ProcessTapRecorder();
    ProcessTapRecorder(const ProcessTapRecorder&) = delete;
    ProcessTapRecorder& operator=(const ProcessTapRecorder&) = delete;

    // Main thread. Throws TextError.
    void start();
    // Main thread. Returns once the recording is over: the cycles the tap handed over before are
    // recorded, the backup closed with its final sizes and the last block handed on; the
    // consumer is not called after it.
    void stop();

    const std::filesystem::path& fileURL() const { return fileURL_; }
    bool isRecording() const { return core_->isRecording(); }
    runtime::Observable<float>& audioLevel() { return core_->audioLevel(); }
    // Called on the recorder's queue with each converted block.
    void setOnAudioDataAvailable(TapRecorderCore::Consumer callback);
    // Called on the main thread with the unreadable-audio message.
    void setOnRecordingFailure(std::function<void(const std::string&)> callback);

private:
    std::filesystem::path fileURL_;
    AudioProcess process_;
    std::weak_ptr<ProcessTap> tap_;
    std::shared_ptr<TapRecorderCore> core_;
};

} // namespace nuvlo::audio
