// The analysis of the meeting on screen: its reasoning models, one run at a time followed on its
// status socket, the stored analyses of a meeting and the opening of one of them. Its published
// values are the session's; its socket, tasks and the result being opened are its own. Main
// thread only. Made with std::make_shared; its tasks hold it weakly.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "App/Meeting/Transcript/TranscriptionLine.h"
#include "Models/AnalysisMode.h"
#include "Models/MeetingAnalysisResult.h"
#include "Models/MeetingListItem.h"
#include "Models/MeetingMember.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::net {
class WebSocketTask;
}

namespace nuvlo::meeting {

class MeetingAnalysisSession;
struct MeetingAnalysisValues;

class MeetingAnalysis : public std::enable_shared_from_this<MeetingAnalysis> {
public:
    using Socket = std::shared_ptr<net::WebSocketTask>;

    MeetingAnalysis(MeetingAnalysisSession& session, MeetingAnalysisValues& values);
    MeetingAnalysis(const MeetingAnalysis&) = delete;
    MeetingAnalysis& operator=(const MeetingAnalysis&) = delete;

    boost::asio::awaitable<void> loadAnalysisModels();
    boost::asio::awaitable<void> startMeetingAnalysis();
    boost::asio::awaitable<void> loadAnalysisHistory(std::string meetingId);
    void retryFailedAnalysisModes(const std::vector<AnalysisMode>& modes, std::optional<std::string> customInstructions);
    // The session's automatic run with its chosen modes (texts that name none left out).
    boost::asio::awaitable<void> runAutoAnalyze(std::vector<std::string> modeTexts, std::string customInstructions);
    // A new meeting clears the last run's display, unless a run is going on, and the selections.
    void resetForNewMeeting();
    // "Key Decisions" for decisions, and so on.
    static std::string analysisModeDisplayName(AnalysisMode mode);

    // Viewing a result.
    struct FailedAnalysisOpen {
        std::string filename;
        std::string meetingId;
    };
    static std::optional<std::string> analysisViewTargetMeetingId(
        const std::string& filename, const std::optional<std::string>& requestedMeetingId,
        const std::optional<std::string>& selectedMeetingId, const std::optional<std::string>& activeAnalysisMeetingId,
        const std::vector<std::string>& analysisHistoryFilenames, const std::vector<MeetingListItem>& meetings,
        const std::optional<FailedAnalysisOpen>& failedOpen);
    boost::asio::awaitable<void> viewAnalysis(std::string meetingId, std::string filename);
    // The meeting of the stored analysis being opened, until it is shown.
    const std::optional<std::string>& analysisResultRequestedMeetingId() const { return analysisResultRequestedMeetingId_; }

    Socket analysisWebSocketTask() const { return analysisWebSocketTask_; }

private:
    void endAnalysisRun(std::string message);
    boost::asio::awaitable<void> connectAnalysisWebSocket(std::string meetingId);
    boost::asio::awaitable<void> receiveAnalysisMessagesUntilComplete();
    void closeAnalysisSocket();
    void handleAnalysisMessage(const boost::json::object& message);
    void handleAnalysisProgress(const boost::json::object& message);
    void handleAnalysisComplete(const boost::json::object& message);
    bool isViewingActiveAnalysisMeeting() const;
    void showAnalysisResults(const MeetingAnalysisResult& result, std::optional<std::string> filename,
                             std::optional<std::vector<TranscriptionLine>> transcript);
    static std::optional<std::vector<std::string>> analysisDisplayParticipants(
        const std::optional<std::vector<std::string>>& storedParticipants, const std::optional<std::string>& resultMeetingId,
        const std::vector<std::optional<std::string>>& viewedMeetingIds, const std::vector<std::string>& currentParticipants);
    boost::asio::awaitable<std::optional<std::vector<TranscriptionLine>>> transcriptLinesForAnalysis(std::string meetingId);
    boost::asio::awaitable<std::vector<TranscriptionLine>> groupedTranscriptLines(std::vector<MeetingMember> members);

    MeetingAnalysisSession& session_;
    MeetingAnalysisValues& values_;
    Socket analysisWebSocketTask_;
    std::optional<std::string> analysisResultRequestedMeetingId_;
    runtime::TaskScope tasks_{"MeetingAnalysis"};
};

} // namespace nuvlo::meeting
