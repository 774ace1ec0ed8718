// What post-processing reaches of its meeting session: the backend, the meetings on screen and
// in the history, the recording as it goes, the transcripts it improves, and the opening and
// analysis that may follow a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/array.hpp>

#include "App/Meeting/Transcript/AudioSource.h"
#include "App/Meeting/Transcript/TranscriptionLine.h"
#include "Models/MeetingListItem.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/SessionGuard.h"

namespace nuvlo {
class APIClient;
}

namespace nuvlo::meeting {

class PostProcessingSession {
public:
    // The recording as it is when asked.
    struct RecordingFacts {
        bool isRecording = false;
        bool isCapturePaused = false;
        bool hasStartTime = false;
        double elapsedSeconds = 0;
        bool liveTranscriptionEnabled = true;
        bool retranscribesDuringRecording = false;
        std::int64_t retranscribeWindowSeconds = 0;
        // Where a resumed recording part starts on the meeting's timeline.
        double resumeTimelineOffsetSeconds = 0;
    };

    virtual APIClient& client() const = 0;
    // The past meeting picked in the history, if any.
    virtual std::optional<std::string> selectedMeeting() const = 0;
    // The selected meeting, else the transcript's: the microphone's, else system audio's.
    virtual std::optional<std::string> meetingOnScreen() const = 0;
    // The meetings of the transcript's sources, the microphone's first.
    virtual std::vector<std::pair<std::string, AudioSource>> sourceMeetings() const = 0;
    virtual const std::vector<MeetingListItem>& listedMeetings() const = 0;
    // The shown meeting's session now: a window's lines go on screen only while it is current.
    virtual runtime::SessionTicket shownMeetingTicket() const = 0;
    virtual RecordingFacts recordingFacts() const = 0;
    // The session's automation analyses once post-processing is done.
    virtual bool analyzesAfterPostProcessing() const = 0;
    virtual bool hasTranscript() const = 0;
    virtual void noteTranscript() = 0;
    virtual void showStatusMessage(std::string text) = 0;
    virtual std::vector<TranscriptionLine> linesFromPostProcessingSegments(const boost::json::array& segments,
                                                                           AudioSource source) const = 0;
    // Puts a window's lines in place of a source's lines from `start` to `end`, `shift` later on the timeline.
    virtual void spliceWindow(const boost::json::array& segments, AudioSource source, double start, double end,
                              double shift) = 0;
    virtual runtime::Observable<std::vector<TranscriptionLine>>& sourceTranscript(AudioSource source) = 0;
    virtual void updateCombinedTranscript() = 0;
    virtual boost::asio::awaitable<void> selectMeeting(std::string meetingId) = 0;
    virtual boost::asio::awaitable<void> runAutoAnalyze() = 0;

protected:
    ~PostProcessingSession() = default;
};

} // namespace nuvlo::meeting
