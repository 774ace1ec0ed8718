// The recorder's post-processing and re-transcription, as far as a recording's start and stop
// call them: the runs are queued on the session's background work, which carries them out.
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"

namespace nuvlo::meeting {

boost::asio::awaitable<void> LiveTranscriptionViewModel::preloadRetranscriptionModelIfNeeded()
{
    // Nothing to preload until re-transcription runs in the backend.
    co_return;
}

void LiveTranscriptionViewModel::startRetranscribeCadence()
{
    if (!sessionAutoRetranscribeDuringRecording.get())
        return;
    lastRetranscribeCheckpointByMeeting.clear();
    retranscribeWindowInFlight = false;
}

void LiveTranscriptionViewModel::stopRetranscribeCadence() { retranscribeWindowInFlight = false; }

boost::asio::awaitable<void> LiveTranscriptionViewModel::startPostProcessing(std::string operation, bool startedAutomatically)
{
    postProcessingStartedAutomatically.set(startedAutomatically);
    backgroundWorkCoordinator.enqueue({MeetingBackgroundWorkRequest::Kind::postProcessing, std::move(operation), startedAutomatically});
    co_return;
}

boost::asio::awaitable<bool> LiveTranscriptionViewModel::performOnStopTailRetranscription()
{
    // No window has been re-transcribed yet, so there is no tail to take up.
    co_return false;
}

} // namespace nuvlo::meeting
