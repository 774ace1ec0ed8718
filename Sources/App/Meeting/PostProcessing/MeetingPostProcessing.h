// Post-processing of the session's meetings: a run that improves every source one after the
// other, each followed on its status stream; the windowed re-transcription while recording, the
// tail at the stop and the deferred pass when a meeting is opened; and the model preload before a
// recording. Its published values are the session's; its socket, cadence, checkpoints, offsets and
// tasks are its own. Main thread only. Made with std::make_shared; its tasks hold it weakly.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "App/Meeting/PostProcessing/MeetingBackgroundWorkCoordinator.h"
#include "App/Meeting/Transcript/AudioSource.h"
#include "Models/MeetingMember.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/SessionGuard.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo::meeting {

class PostProcessingSession;
struct PostProcessingValues;

class MeetingPostProcessing : public std::enable_shared_from_this<MeetingPostProcessing> {
public:
    using Socket = std::shared_ptr<net::WebSocketTask>;
    // Its log lines keep the recorder's context.
    static constexpr const char* logContext = "LiveTranscriptionViewModel";

    MeetingPostProcessing(PostProcessingSession& session, PostProcessingValues& values);
    ~MeetingPostProcessing();
    MeetingPostProcessing(const MeetingPostProcessing&) = delete;
    MeetingPostProcessing& operator=(const MeetingPostProcessing&) = delete;

    // The run. A start while one is active is refused.
    boost::asio::awaitable<void> startPostProcessing(std::string operation, bool startedAutomatically);
    // A new meeting clears the display, unless a run is going on.
    void resetPostProcessingDisplayForNewMeeting();
    void clearInactivePostProcessingDisplay(const std::optional<std::string>& meetingId);
    Socket postProcessingWebSocket() const { return postProcessingWebSocket_; }

    // Windowed, tail and deferred re-transcription.
    boost::asio::awaitable<void> preloadRetranscriptionModelIfNeeded();
    void startRetranscribeCadence();
    void stopRetranscribeCadence();
    boost::asio::awaitable<bool> performOnStopTailRetranscription();
    boost::asio::awaitable<bool> retranscribeWindow(std::string meetingId, AudioSource source, double start, double end);
    boost::asio::awaitable<bool> markWindowedRetranscriptionComplete(std::string meetingId);
    boost::asio::awaitable<bool> attemptDeferredTailRetranscription(std::string meetingId, AudioSource source,
                                                                    double durationSeconds);

    std::map<std::string, double> lastRetranscribeCheckpointByMeeting;
    // Added to each source's segment times on the meeting's timeline.
    std::map<AudioSource, double> postProcessingSourceStartOffsets;
    MeetingBackgroundWorkCoordinator backgroundWorkCoordinator;

private:
    std::vector<std::pair<std::string, AudioSource>> groupedMeetingMembersForPostProcessing() const;
    std::vector<MeetingMember> matchingMeetingMembers(const std::vector<std::string>& ids) const;
    double aggregatePostProcessingTotalSeconds(const std::vector<std::string>& ids) const;
    std::map<AudioSource, double> computeSourceStartOffsets(const std::vector<std::string>& ids) const;
    double trackDurationSeconds(const std::string& id) const;
    bool isViewingActivePostProcessingMeeting() const;
    boost::asio::awaitable<void> postProcessSource(std::string meetingId, AudioSource source, std::string operation);
    boost::asio::awaitable<void> connectPostProcessingWebSocket(std::string meetingId, AudioSource source);
    boost::asio::awaitable<void> receivePostProcessingMessages();
    void handlePostProcessingMessage(const boost::json::object& message);
    void endPostProcessingActivity();
    void completePostProcessingSource(const boost::json::object& message);
    void applyPartialPostProcessingSegments(const boost::json::array& segments, AudioSource source);
    boost::asio::awaitable<void> runRetranscribeCadenceTickIfDue();
    // A window's request and its splice, only while the shown meeting's session it was asked in,
    // `shown`, is current, where `place`, asked once the answer is in, puts it on the shown
    // timeline; nowhere when it answers none.
    boost::asio::awaitable<bool> requestWindow(std::string meetingId, AudioSource source, double start, double end,
                                               runtime::SessionTicket shown, std::function<std::optional<double>()> place);
    // The deferred pass's place for a meeting's lines: none while the meeting is not shown.
    std::optional<double> shownMeetingShift(const std::string& meetingId) const;
    void scheduleWindowRetranscriptionStatusClear(std::string id);
    static boost::asio::awaitable<void> retranscribeCadence(std::weak_ptr<MeetingPostProcessing> weak,
                                                            runtime::Duration period);

    PostProcessingSession& session_;
    PostProcessingValues& values_;
    Socket postProcessingWebSocket_;
    std::optional<runtime::TaskId> retranscribeCadenceTask_;
    bool retranscribeWindowInFlight_ = false;
    // Where this recording part sits on the meeting's timeline and the shown meeting it belongs
    // to, taken when its cadence starts and kept for the tail pass (the stop resets the resume
    // offset, and another meeting may be shown by the time a window answers); windows count
    // recording time.
    double retranscribeTimelineOffsetSeconds_ = 0;
    runtime::SessionTicket retranscribeShownMeeting_;
    runtime::TaskScope tasks_{"MeetingPostProcessing"};
};

} // namespace nuvlo::meeting
