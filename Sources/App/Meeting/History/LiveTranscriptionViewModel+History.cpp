// The recorder's meeting history, as far as a recording's start and stop use it.
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"

namespace nuvlo::meeting {

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadMeetingHistory()
{
    // The list is kept as the history pages last loaded it.
    co_return;
}

void LiveTranscriptionViewModel::autoViewJustFinishedSession()
{
    if (auto id = microphoneMeetingId.get() ? microphoneMeetingId.get() : systemAudioMeetingId.get())
        selectedMeetingId.set(std::move(id));
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::selectMeeting(std::string meetingId)
{
    selectedMeetingId.set(std::move(meetingId));
    isViewingPastMeeting.set(true);
    co_return;
}

} // namespace nuvlo::meeting
