// One analysis run: the start request, the status socket's progress until the result or an
// error, and the stored analyses of the meeting on screen. Every end leaves the selections for a
// retry but a completed run.
#include "App/Meeting/Analysis/MeetingAnalysis.h"

#include <algorithm>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "App/Meeting/Analysis/MeetingAnalysisSession.h"
#include "App/Meeting/Analysis/MeetingAnalysisValues.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/RawTextEnum.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Meetings/MeetingsAPI.h"
#include "Support/LogRedactor.h"

namespace nuvlo::meeting {

MeetingAnalysis::MeetingAnalysis(MeetingAnalysisSession& session, MeetingAnalysisValues& values)
    : session_(session)
    , values_(values)
{
}

std::string MeetingAnalysis::analysisModeDisplayName(AnalysisMode mode)
{
    switch (mode) {
    case AnalysisMode::actionItems:
        return "Action Items";
    case AnalysisMode::suggestedActions:
        return "To-Do Candidates";
    case AnalysisMode::summary:
        return "Summary";
    case AnalysisMode::decisions:
        return "Key Decisions";
    case AnalysisMode::questions:
        return "Questions & Answers";
    case AnalysisMode::sentiment:
        return "Sentiment Analysis";
    case AnalysisMode::custom:
        return "Custom Analysis";
    }
    return {};
}

void MeetingAnalysis::endAnalysisRun(std::string message)
{
    values_.analysisMessage.set(std::move(message));
    values_.isAnalyzing.set(false);
    values_.analysisStartedAutomatically.set(false);
}

boost::asio::awaitable<void> MeetingAnalysis::startMeetingAnalysis()
{
    const auto meetingId = session_.transcriptMeeting();
    if (!meetingId || values_.selectedAnalysisModes.get().empty()) {
        values_.analysisStartedAutomatically.set(false);
        co_return;
    }
    values_.isAnalyzing.set(true);
    values_.analysisJustCompleted.set(false);
    values_.analysisProgress.set(0);
    values_.analysisMessage.set("Starting analysis...");
    values_.currentAnalysisMode.set(std::nullopt);
    values_.activeAnalysisMeetingId.set(session_.selectedMeeting() ? session_.selectedMeeting() : meetingId);
    MeetingAnalysisConfig config;
    config.modelId = values_.selectedAnalysisModelId.get();
    for (const auto mode : values_.selectedAnalysisModes.get())
        config.analysisModes.emplace_back(json::rawText(mode));
    if (!values_.analysisCustomInstructions.get().empty())
        config.customInstructions = values_.analysisCustomInstructions.get();
    std::exception_ptr failure;
    try {
        auto start = nuvlo::startMeetingAnalysis(session_.client(), *meetingId, std::move(config));
        co_await std::move(start);
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    if (failure) {
        endAnalysisRun("Error: " + runtime::describeFailure(failure, "unknown error"));
        co_return;
    }
    auto follow = connectAnalysisWebSocket(*meetingId);
    co_await std::move(follow);
}

boost::asio::awaitable<void> MeetingAnalysis::runAutoAnalyze(std::vector<std::string> modeTexts, std::string customInstructions)
{
    // The automatic run would take over the running analysis's status socket.
    if (values_.isAnalyzing.get())
        co_return;
    // Texts that name no mode are left out.
    std::set<AnalysisMode> modes;
    for (const auto& text : modeTexts)
        if (const auto mode = json::fromRawText<AnalysisMode>(text))
            modes.insert(*mode);
    if (modes.empty()) {
        values_.analysisStartedAutomatically.set(false);
        co_return;
    }
    values_.analysisStartedAutomatically.set(true);
    values_.selectedAnalysisModes.set(std::move(modes));
    values_.analysisCustomInstructions.set(std::move(customInstructions));
    auto analyze = startMeetingAnalysis();
    co_await std::move(analyze);
}

void MeetingAnalysis::resetForNewMeeting()
{
    if (!values_.isAnalyzing.get()) {
        values_.analysisJustCompleted.set(false);
        values_.analysisStartedAutomatically.set(false);
        values_.analysisProgress.set(0);
        values_.analysisMessage.set("");
        values_.activeAnalysisMeetingId.set(std::nullopt);
    }
    values_.selectedAnalysisModes.set({});
    values_.analysisCustomInstructions.set("");
}

boost::asio::awaitable<void> MeetingAnalysis::connectAnalysisWebSocket(std::string meetingId)
{
    std::string url;
    try {
        url = "ws://localhost:" + std::to_string(session_.client().currentPort()) + meetingAnalysisStatusPath(meetingId);
    } catch (const std::exception&) {
        // An id that forms no address: nothing to follow.
        co_return;
    }
    auto options = session_.client().authorizedWebSocketOptions(url);
    analysisWebSocketTask_ = net::WebSocketTask::create(url, std::move(options));
    auto receive = receiveAnalysisMessagesUntilComplete();
    co_await std::move(receive);
}

boost::asio::awaitable<void> MeetingAnalysis::receiveAnalysisMessagesUntilComplete()
{
    bool connected = false;
    while (auto socket = analysisWebSocketTask_) {
        if (!values_.isAnalyzing.get())
            co_return;
        std::optional<net::WebSocketMessage> message;
        std::exception_ptr failure;
        try {
            if (!connected) {
                auto connect = socket->connect();
                co_await std::move(connect);
                connected = true;
                continue;
            }
            auto receive = socket->receive();
            message = co_await std::move(receive);
        } catch (const std::exception&) {
            failure = std::current_exception();
        }
        if (failure) {
            if (values_.isAnalyzing.get())
                endAnalysisRun("Connection error: " + runtime::describeFailure(failure, "unknown error"));
            co_return;
        }
        boost::system::error_code error;
        auto value = boost::json::parse(message->data, error);
        if (!error && value.is_object())
            handleAnalysisMessage(value.as_object());
    }
}

void MeetingAnalysis::closeAnalysisSocket()
{
    auto socket = std::move(analysisWebSocketTask_);
    analysisWebSocketTask_.reset();
    if (!socket)
        return;
    tasks_.spawn("analysis socket close", [](Socket closing) -> boost::asio::awaitable<void> {
        try {
            auto close = closing->close(1001);
            co_await std::move(close);
        } catch (const std::exception&) {
        }
    }(std::move(socket)));
}

void MeetingAnalysis::handleAnalysisMessage(const boost::json::object& message)
{
    const auto* type = message.if_contains("type");
    if (!type || !type->is_string())
        return;
    if (*type == "progress") {
        handleAnalysisProgress(message);
    } else if (*type == "complete") {
        handleAnalysisComplete(message);
        closeAnalysisSocket();
    } else if (*type == "error") {
        const auto* text = message.if_contains("message");
        endAnalysisRun("Error: " + (text && text->is_string() ? LogRedactor::text(text->as_string()) : std::string("Unknown error")));
        closeAnalysisSocket();
    }
}

void MeetingAnalysis::handleAnalysisProgress(const boost::json::object& message)
{
    if (const auto* progress = message.if_contains("overall_progress"); progress && progress->is_number())
        values_.analysisProgress.set(progress->to_number<double>());
    if (const auto* text = message.if_contains("message"); text && text->is_string())
        values_.analysisMessage.set(std::string(text->as_string()));
    if (const auto* mode = message.if_contains("current_mode"); mode && mode->is_string()) {
        const auto known = json::fromRawText<AnalysisMode>(mode->as_string());
        values_.currentAnalysisMode.set(known ? std::optional(analysisModeDisplayName(*known)) : std::nullopt);
    }
}

void MeetingAnalysis::handleAnalysisComplete(const boost::json::object& message)
{
    tasks_.spawn("history after analysis", [](std::weak_ptr<MeetingAnalysis> weak) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock()) {
            auto load = self->session_.reloadMeetingHistory();
            self.reset();
            co_await std::move(load);
        }
    }(weak_from_this()));
    if (isViewingActiveAnalysisMeeting() && values_.activeAnalysisMeetingId.get())
        tasks_.spawn("stored analyses after analysis",
                     [](std::weak_ptr<MeetingAnalysis> weak, std::string id) -> boost::asio::awaitable<void> {
                         if (auto self = weak.lock()) {
                             auto load = self->loadAnalysisHistory(std::move(id));
                             self.reset();
                             co_await std::move(load);
                         }
                     }(weak_from_this(), *values_.activeAnalysisMeetingId.get()));
    const auto* analysis = message.if_contains("analysis");
    if (!analysis || !analysis->is_object()) {
        endAnalysisRun("Analysis complete but data missing");
        return;
    }
    std::optional<MeetingAnalysisResult> result;
    try {
        result = json::decodeJSON<MeetingAnalysisResult>(boost::json::serialize(*analysis));
    } catch (const std::exception&) {
        endAnalysisRun("Error parsing results");
        return;
    }
    std::optional<std::string> filename;
    if (const auto* name = message.if_contains("filename"); name && name->is_string())
        filename = std::string(name->as_string());
    if (isViewingActiveAnalysisMeeting())
        showAnalysisResults(*result, filename, std::nullopt);
    values_.analysisProgress.set(1.0);
    endAnalysisRun("Analysis complete");
    values_.analysisJustCompleted.set(true);
    values_.selectedAnalysisModes.set({});
    values_.analysisCustomInstructions.set("");
}

boost::asio::awaitable<void> MeetingAnalysis::loadAnalysisHistory(std::string meetingId)
{
    // The list shown is the meeting on screen's: another's is not asked, and one that answers
    // after another meeting was shown, whatever it holds, is dropped; the loading then belongs to
    // that meeting.
    if (session_.meetingOnScreen() != meetingId)
        co_return;
    const auto shown = session_.shownMeetingTicket();
    values_.isLoadingAnalysisHistory.set(true);
    std::vector<AnalysisMetadataEntry> entries;
    try {
        auto list = listMeetingAnalyses(session_.client(), std::move(meetingId));
        entries = co_await std::move(list);
    } catch (const std::exception&) {
        entries.clear();
    }
    if (!shown.isCurrent())
        co_return;
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AnalysisMetadataEntry& a, const AnalysisMetadataEntry& b) { return a.timestamp > b.timestamp; });
    values_.analysisHistory.set(std::move(entries));
    values_.isLoadingAnalysisHistory.set(false);
}

void MeetingAnalysis::retryFailedAnalysisModes(const std::vector<AnalysisMode>& modes,
                                                         std::optional<std::string> customInstructions)
{
    if (modes.empty() || values_.isAnalyzing.get())
        return;
    values_.selectedAnalysisModes.set(std::set<AnalysisMode>(modes.begin(), modes.end()));
    values_.analysisCustomInstructions.set(customInstructions.value_or(""));
    tasks_.spawn("analysis retry", [](std::weak_ptr<MeetingAnalysis> weak) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock()) {
            auto run = self->startMeetingAnalysis();
            self.reset();
            co_await std::move(run);
        }
    }(weak_from_this()));
}

bool MeetingAnalysis::isViewingActiveAnalysisMeeting() const
{
    return session_.meetingOnScreen() == values_.activeAnalysisMeetingId.get();
}

} // namespace nuvlo::meeting
