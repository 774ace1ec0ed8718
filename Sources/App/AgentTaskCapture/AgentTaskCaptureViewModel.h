// The agent-task capture model, as far as the event socket finishes a running capture.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Runtime/Observable.h"

namespace nuvlo {

class AgentTaskCaptureViewModel {
public:
    // True while the model records a request.
    runtime::Observable<bool> isCapturing{false};
    // Set once the capture has been finished.
    bool hasCompleted = false;
    runtime::Observable<std::string> statusMessage;
    std::function<void()> onCaptureComplete;
    // Called after the capture was cancelled from outside the panel.
    std::function<void()> onCaptureCanceled;

    // Stops the running capture; with `shouldProcessAudio` the recording goes on to be submitted.
    void stopCapture(bool shouldProcessAudio);
    // The flag of the last stop, none before the first.
    std::optional<bool> lastStopProcessedAudio() const { return lastStopProcessedAudio_; }
    int stopCount() const { return stopCount_; }

private:
    std::optional<bool> lastStopProcessedAudio_;
    int stopCount_ = 0;
};

} // namespace nuvlo
