// Records the system-output tap as the process-tap recorder records a process tap; unreadable
// cycles and failed backup appends pass silently.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "Services/AudioProcessing/SystemOutputTap.h"
#include "Services/AudioProcessing/TapRecorderCore.h"

namespace nuvlo::audio {

class SystemOutputTapRecorder {
public:
    // Holds the tap.
    SystemOutputTapRecorder(std::filesystem::path fileURL, std::shared_ptr<SystemOutputTap> tap);
    // Closes the backup; the consumer is not called once it returns.
    ~SystemOutputTapRecorder();
    SystemOutputTapRecorder(const SystemOutputTapRecorder&) = delete;
    SystemOutputTapRecorder& operator=(const SystemOutputTapRecorder&) = delete;

    // Main thread. Throws TextError.
    void start();
    // Main thread. Returns once the recording is over: the cycles the tap handed over before are
    // recorded, the backup closed with its final sizes and the last block handed on; the
    // consumer is not called after it.
    void stop();

    const std::filesystem::path& fileURL() const { return fileURL_; }
    bool isRecording() const { return core_->isRecording(); }
    runtime::Observable<float>& audioLevel() { return core_->audioLevel(); }
    void setOnAudioDataAvailable(TapRecorderCore::Consumer callback);

private:
    std::filesystem::path fileURL_;
    std::shared_ptr<SystemOutputTap> tap_;
    std::shared_ptr<TapRecorderCore> core_;
};

} // namespace nuvlo::audio
