// The recorder's meeting analysis, queued on the session's background work.
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"

namespace nuvlo::meeting {

boost::asio::awaitable<void> LiveTranscriptionViewModel::startMeetingAnalysis()
{
    backgroundWorkCoordinator.enqueue({MeetingBackgroundWorkRequest::Kind::analysis, {}, true});
    co_return;
}

} // namespace nuvlo::meeting
