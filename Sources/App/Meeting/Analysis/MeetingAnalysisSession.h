// What the analysis reaches of its meeting session: the backend, which meeting is on screen and
// what was typed about it, the history list, and the window that shows a result.
#pragma once

#include <boost/asio/awaitable.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Transcript/TranscriptionLine.h"
#include "Models/MeetingListItem.h"
#include "Platform/Runtime/SessionGuard.h"

namespace nuvlo {
class APIClient;
}

namespace nuvlo::meeting {

class MeetingAnalysisDisplay;

class MeetingAnalysisSession {
public:
    // The meeting's details as the user typed them; the participants split into names.
    struct TypedMeetingDetails {
        std::string name;
        std::string purpose;
        std::vector<std::string> participantNames;
    };

    virtual APIClient& client() const = 0;
    // The past meeting picked in the history, if any.
    virtual std::optional<std::string> selectedMeeting() const = 0;
    // The meeting of the transcript on screen: the microphone's, else system audio's.
    virtual std::optional<std::string> transcriptMeeting() const = 0;
    // The selected meeting, else the transcript's.
    virtual std::optional<std::string> meetingOnScreen() const = 0;
    // The shown meeting's session now: what is loaded for the meeting on screen is shown only
    // while it is current.
    virtual runtime::SessionTicket shownMeetingTicket() const = 0;
    virtual const std::vector<MeetingListItem>& listedMeetings() const = 0;
    virtual const std::vector<TranscriptionLine>& shownTranscriptLines() const = 0;
    virtual TypedMeetingDetails typedMeetingDetails() const = 0;
    virtual boost::asio::awaitable<void> reloadMeetingHistory() = 0;
    // None before the session's windows are made or after they went.
    virtual std::shared_ptr<MeetingAnalysisDisplay> analysisDisplay() const = 0;

protected:
    ~MeetingAnalysisSession() = default;
};

} // namespace nuvlo::meeting
