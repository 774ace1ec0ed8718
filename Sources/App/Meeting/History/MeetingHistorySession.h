// What the history reaches of its meeting session: the backend, the values that show the meeting
// on screen, whether it records, and the analyses, improvement and fresh meeting that opening or
// deleting a meeting asks for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/Meeting/Transcript/AudioSource.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/SessionGuard.h"

namespace nuvlo {
class APIClient;
}

namespace nuvlo::meeting {

class MeetingHistorySession {
public:
    // The session's values that show the meeting on screen.
    struct ShownMeeting {
        runtime::Observable<std::string>& meetingName;
        runtime::Observable<std::string>& meetingPurpose;
        runtime::Observable<std::string>& meetingParticipants;
        runtime::Observable<std::vector<TranscriptionLine>>& transcriptionLines;
        runtime::Observable<std::vector<TranscriptionLine>>& microphoneTranscript;
        runtime::Observable<std::vector<TranscriptionLine>>& systemAudioTranscript;
        runtime::Observable<std::optional<std::string>>& microphoneMeetingId;
        runtime::Observable<std::optional<std::string>>& systemAudioMeetingId;
        runtime::Observable<bool>& hasRecordedAudio;
        runtime::Observable<bool>& hasTranscription;
    };

    virtual APIClient& client() const = 0;
    virtual ShownMeeting shownMeeting() = 0;
    // Opening a meeting shows it anew: what was asked for the meeting shown before is dropped, and
    // its analyses list is no longer on its way. The opened meeting's ticket.
    virtual runtime::SessionTicket beginShownMeeting() = 0;
    virtual runtime::SessionTicket shownMeetingTicket() const = 0;
    // A recording runs or its start is under way: the meeting on screen is the recording's.
    virtual bool isRecordingUnderWay() const = 0;
    // The id of the last recording's session; none before the first.
    virtual std::optional<std::string> recordingSessionId() const = 0;
    virtual void showStatusMessage(std::string text) = 0;
    virtual void updateCombinedTranscript() = 0;
    virtual void clearInactivePostProcessingDisplay(const std::optional<std::string>& meetingId) = 0;
    virtual boost::asio::awaitable<void> loadAnalysisHistory(std::string meetingId) = 0;
    virtual boost::asio::awaitable<bool> attemptDeferredTailRetranscription(std::string meetingId, AudioSource source,
                                                                            double durationSeconds) = 0;
    virtual boost::asio::awaitable<void> startNewMeeting() = 0;

protected:
    ~MeetingHistorySession() = default;
};

} // namespace nuvlo::meeting
