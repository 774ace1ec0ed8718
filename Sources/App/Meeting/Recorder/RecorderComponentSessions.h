// The recorder's answers to what its post-processing, analysis and history reach of the session:
// each reads the recorder's values or calls the recorder. Owned by the recorder, which makes it
// before the components it serves; main thread only.
#pragma once

#include "App/Meeting/Analysis/MeetingAnalysisSession.h"
#include "App/Meeting/History/MeetingHistorySession.h"
#include "App/Meeting/PostProcessing/PostProcessingSession.h"

namespace nuvlo::meeting {

class LiveTranscriptionViewModel;

class RecorderComponentSessions final : public MeetingAnalysisSession,
                                        public PostProcessingSession,
                                        public MeetingHistorySession {
public:
    explicit RecorderComponentSessions(LiveTranscriptionViewModel& recorder) : recorder_(recorder) {}
    RecorderComponentSessions(const RecorderComponentSessions&) = delete;
    RecorderComponentSessions& operator=(const RecorderComponentSessions&) = delete;

    APIClient& client() const override;
    std::optional<std::string> selectedMeeting() const override;
    std::optional<std::string> transcriptMeeting() const override;
    std::optional<std::string> meetingOnScreen() const override;
    const std::vector<MeetingListItem>& listedMeetings() const override;
    runtime::SessionTicket shownMeetingTicket() const override;
    const std::vector<TranscriptionLine>& shownTranscriptLines() const override;
    TypedMeetingDetails typedMeetingDetails() const override;
    boost::asio::awaitable<void> reloadMeetingHistory() override;
    std::shared_ptr<MeetingAnalysisDisplay> analysisDisplay() const override;

    std::vector<std::pair<std::string, AudioSource>> sourceMeetings() const override;
    RecordingFacts recordingFacts() const override;
    bool analyzesAfterPostProcessing() const override;
    bool hasTranscript() const override;
    void noteTranscript() override;
    void showStatusMessage(std::string text) override;
    std::vector<TranscriptionLine> linesFromPostProcessingSegments(const boost::json::array& segments,
                                                                   AudioSource source) const override;
    void spliceWindow(const boost::json::array& segments, AudioSource source, double start, double end,
                      double shift) override;
    runtime::Observable<std::vector<TranscriptionLine>>& sourceTranscript(AudioSource source) override;
    void updateCombinedTranscript() override;
    boost::asio::awaitable<void> selectMeeting(std::string meetingId) override;
    boost::asio::awaitable<void> runAutoAnalyze() override;

    ShownMeeting shownMeeting() override;
    runtime::SessionTicket beginShownMeeting() override;
    bool isRecordingUnderWay() const override;
    std::optional<std::string> recordingSessionId() const override;
    void clearInactivePostProcessingDisplay(const std::optional<std::string>& meetingId) override;
    boost::asio::awaitable<void> loadAnalysisHistory(std::string meetingId) override;
    boost::asio::awaitable<bool> attemptDeferredTailRetranscription(std::string meetingId, AudioSource source,
                                                                    double durationSeconds) override;
    boost::asio::awaitable<void> startNewMeeting() override;

private:
    LiveTranscriptionViewModel& recorder_;
};

} // namespace nuvlo::meeting
