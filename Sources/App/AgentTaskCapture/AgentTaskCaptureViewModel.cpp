#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"

namespace nuvlo {

void AgentTaskCaptureViewModel::stopCapture(bool shouldProcessAudio)
{
    isCapturing.set(false);
    lastStopProcessedAudio_ = shouldProcessAudio;
    ++stopCount_;
}

} // namespace nuvlo
