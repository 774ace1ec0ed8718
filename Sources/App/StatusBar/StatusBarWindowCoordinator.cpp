#include "App/StatusBar/StatusBarWindowCoordinator.h"

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AppDelegate/AppDelegate.h"
#include "App/Transcription/AudioFileUploadWindowController.h"
#include "Support/Logging/DebugPrint.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo {

void StatusBarWindowCoordinator::showAgentTaskCaptureWidget(std::optional<std::string> preGeneratedAgentTaskId,
                                                            bool awaitingBackendAcknowledgment)
{
    if (auto active = AgentTaskCaptureInputWindowController::activeController().lock(); active && active->isShowing())
        return;
    captureController_ = std::make_shared<AgentTaskCaptureInputWindowController>();
    if (awaitingBackendAcknowledgment)
        captureController_->acknowledgementDeadline = runtime::Runtime::current().clock().now() + acknowledgementWait;
    captureController_->show(std::move(preGeneratedAgentTaskId));
}

void StatusBarWindowCoordinator::showAudioFileUploader()
{
    if (!AppDelegate::current()) {
        debugPrint("Error: Could not access AppDelegate to show audio file uploader");
        return;
    }
    AudioFileUploadWindowController::show();
}

void StatusBarWindowCoordinator::toggleNuvloBoard()
{
    const bool hide = isNuvloBoardVisible_ && isNuvloBoardKeyWindow_;
    isNuvloBoardVisible_ = !hide;
    isNuvloBoardKeyWindow_ = !hide;
}

} // namespace nuvlo
