// The writing assistant's session view model, as far as others read its state and the hot key
// drives it.
#pragma once

#include <optional>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "Models/AssistantSessionSettings.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Workspace.h"
#include "Services/TextSelection/TextSelectionResult.h"

namespace nuvlo {

enum class AssistantSessionStatus { idle, running, completed, failed };

class AssistantSessionViewModel {
public:
    using Size = std::pair<double, double>;

    // True while the assistant records the user's voice.
    runtime::Observable<bool> isRecording{false};
    runtime::Observable<AssistantSessionStatus> assistantSessionStatus{AssistantSessionStatus::idle};
    runtime::Observable<bool> isRefinementMode{false};
    runtime::Observable<AssistantSessionInputMode> inputMode{AssistantSessionInputMode::speak};
    runtime::Observable<std::optional<std::string>> detectedApplicationName;
    // Where the result is pasted back.
    std::optional<platform::RunningApplication> pasteSourceApplication;
    double currentIdealWidgetWidth = 0;
    double currentIdealWidgetHeight = 0;
    // The window follows each width and height sent here.
    runtime::EventSubject<double, double> idealSizeUpdateRequest;

    // Stops the spoken instruction and sends it to the session.
    void stopRecording();
    // A finished session takes its next instruction as a refinement of the same draft.
    void enterRefinementMode();
    boost::asio::awaitable<void> startRefinementRecording();
    // Starts a session from the screenshot (or the selection) and records the instruction.
    boost::asio::awaitable<void> startAssistantSessionFlow(std::optional<std::string> activityImagePath,
                                                           TextSelectionResult preDetectedSelection);
    // Cancels the running flow, stops its recording and asks the window to close.
    void cancelOperation();
    Size idealWindowSizeForCurrentModality() const;

    // What the last session start was given; none before the first.
    const std::optional<std::string>& lastFlowImagePath() const { return lastFlowImagePath_; }
    const std::optional<TextSelectionResult>& lastFlowSelection() const { return lastFlowSelection_; }
    int flowStartCount() const { return flowStartCount_; }
    int refinementRecordingCount() const { return refinementRecordingCount_; }
    bool closeRequested() const { return closeRequested_; }

private:
    std::optional<std::string> lastFlowImagePath_;
    std::optional<TextSelectionResult> lastFlowSelection_;
    int flowStartCount_ = 0;
    int refinementRecordingCount_ = 0;
    bool closeRequested_ = false;
};

} // namespace nuvlo
