// The window coordinator's side of a detected meeting's end.
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/StatusBar/StatusBarWindowCoordinator.h"

namespace nuvlo {

bool StatusBarWindowCoordinator::finalizeLiveTranscription(const std::string& endedBundleID)
{
    const auto session = meetingSessionCoordinator();
    const auto recorder = session->viewModel();
    if (!recorder || !recorder->isRecording.get() || recorder->isAutoEndDismissed ||
        recorder->autoStartedBundleID != endedBundleID)
        return false;
    recorder->stopRecording(true);
    return true;
}

} // namespace nuvlo
