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
    SystemOutputTapRecorder(const SystemOutputTapRecorder&) = delete;
    SystemOutputTapRecorder& operator=(const SystemOutputTapRecorder&) = delete;

    // Main thread. Throws TextError.
    void start();
    // Main thread; returns at once. The cycles handed over before are still recorded; then, on
    // the recorder's queue, the backup is closed, the last block handed on, and `stopped` runs
    // (at once when nothing is being recorded).
    void stop(std::function<void()> stopped = {});

    const std::filesystem::path& fileURL() const { return fileURL_; }
    bool isRecording() const { return core_->isRecording(); }
    runtime::Observable<float>& audioLevel() { return core_->audioLevel(); }
    void setOnAudioDataAvailable(std::function<void(const std::string&)> callback);

private:
    std::filesystem::path fileURL_;
    std::shared_ptr<SystemOutputTap> tap_;
    std::shared_ptr<TapRecorderCore> core_;
};

} // namespace nuvlo::audio
