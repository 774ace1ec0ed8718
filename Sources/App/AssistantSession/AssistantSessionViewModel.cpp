#include "App/AssistantSession/AssistantSessionViewModel.h"

namespace nuvlo {

void AssistantSessionViewModel::stopRecording() { isRecording.set(false); }

void AssistantSessionViewModel::enterRefinementMode() { isRefinementMode.set(true); }

boost::asio::awaitable<void> AssistantSessionViewModel::startRefinementRecording()
{
    ++refinementRecordingCount_;
    isRecording.set(true);
    co_return;
}

boost::asio::awaitable<void> AssistantSessionViewModel::startAssistantSessionFlow(std::optional<std::string> activityImagePath,
                                                                                  TextSelectionResult preDetectedSelection)
{
    ++flowStartCount_;
    lastFlowImagePath_ = std::move(activityImagePath);
    lastFlowSelection_ = std::move(preDetectedSelection);
    isRefinementMode.set(false);
    assistantSessionStatus.set(AssistantSessionStatus::running);
    isRecording.set(true);
    co_return;
}

void AssistantSessionViewModel::cancelOperation()
{
    isRecording.set(false);
    assistantSessionStatus.set(AssistantSessionStatus::idle);
    closeRequested_ = true;
}

AssistantSessionViewModel::Size AssistantSessionViewModel::idealWindowSizeForCurrentModality() const
{
    // The typed form needs room for its text field.
    return inputMode.get() == AssistantSessionInputMode::type ? Size{440, 220} : Size{440, 150};
}

} // namespace nuvlo
