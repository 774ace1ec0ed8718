// One analysis run: the start request, the status socket's progress until the result or an
// error, and the stored analyses of a meeting. Every end leaves the selections for a retry but a
// completed run.
#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Meetings/MeetingsAPI.h"

namespace nuvlo::meeting {

std::string LiveTranscriptionViewModel::analysisModeDisplayName(AnalysisMode mode)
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

void LiveTranscriptionViewModel::endAnalysisRun(std::string message)
{
    analysisMessage.set(std::move(message));
    isAnalyzing.set(false);
    analysisStartedAutomatically.set(false);
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::startMeetingAnalysis()
{
    const auto meetingId = microphoneMeetingId.get() ? microphoneMeetingId.get() : systemAudioMeetingId.get();
    if (!meetingId || selectedAnalysisModes.get().empty()) {
        analysisStartedAutomatically.set(false);
        co_return;
    }
    isAnalyzing.set(true);
    analysisJustCompleted.set(false);
    analysisProgress.set(0);
    analysisMessage.set("Starting analysis...");
    currentAnalysisMode.set(std::nullopt);
    activeAnalysisMeetingId.set(selectedMeetingId.get() ? selectedMeetingId.get() : meetingId);
    MeetingAnalysisConfig config;
    config.modelId = selectedAnalysisModelId.get();
    for (const auto mode : selectedAnalysisModes.get())
        config.analysisModes.emplace_back(json::rawText(mode));
    if (!analysisCustomInstructions.get().empty())
        config.customInstructions = analysisCustomInstructions.get();
    std::exception_ptr failure;
    try {
        auto start = nuvlo::startMeetingAnalysis(client(), *meetingId, std::move(config));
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

boost::asio::awaitable<void> LiveTranscriptionViewModel::connectAnalysisWebSocket(std::string meetingId)
{
    std::string url;
    try {
        url = "ws://localhost:" + std::to_string(client().currentPort()) + meetingAnalysisStatusPath(meetingId);
    } catch (const std::exception&) {
        // An id that forms no address: nothing to follow.
        co_return;
    }
    const auto request = client().authorizedRequest(url);
    net::WebSocketOptions options;
    options.headers = request.headers;
    options.connectTimeout = request.timeout;
    analysisWebSocketTask_ = net::WebSocketTask::create(url, std::move(options));
    auto receive = receiveAnalysisMessagesUntilComplete();
    co_await std::move(receive);
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::receiveAnalysisMessagesUntilComplete()
{
    bool connected = false;
    while (auto socket = analysisWebSocketTask_) {
        if (!isAnalyzing.get())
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
            if (isAnalyzing.get())
                endAnalysisRun("Connection error: " + runtime::describeFailure(failure, "unknown error"));
            co_return;
        }
        boost::system::error_code error;
        auto value = boost::json::parse(message->data, error);
        if (!error && value.is_object())
            handleAnalysisMessage(value.as_object());
    }
}

void LiveTranscriptionViewModel::closeAnalysisSocket()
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

void LiveTranscriptionViewModel::handleAnalysisMessage(const boost::json::object& message)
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
        endAnalysisRun("Error: " + (text && text->is_string() ? std::string(text->as_string()) : std::string("Unknown error")));
        closeAnalysisSocket();
    }
}

void LiveTranscriptionViewModel::handleAnalysisProgress(const boost::json::object& message)
{
    if (const auto* progress = message.if_contains("overall_progress"); progress && progress->is_number())
        analysisProgress.set(progress->to_number<double>());
    if (const auto* text = message.if_contains("message"); text && text->is_string())
        analysisMessage.set(std::string(text->as_string()));
    if (const auto* mode = message.if_contains("current_mode"); mode && mode->is_string()) {
        const auto known = json::fromRawText<AnalysisMode>(mode->as_string());
        currentAnalysisMode.set(known ? std::optional(analysisModeDisplayName(*known)) : std::nullopt);
    }
}

void LiveTranscriptionViewModel::handleAnalysisComplete(const boost::json::object& message)
{
    tasks_.spawn("history after analysis", [](std::weak_ptr<LiveTranscriptionViewModel> weak) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock()) {
            auto load = self->loadMeetingHistory();
            self.reset();
            co_await std::move(load);
        }
    }(weak_from_this()));
    if (isViewingActiveAnalysisMeeting() && activeAnalysisMeetingId.get())
        tasks_.spawn("stored analyses after analysis",
                     [](std::weak_ptr<LiveTranscriptionViewModel> weak, std::string id) -> boost::asio::awaitable<void> {
                         if (auto self = weak.lock()) {
                             auto load = self->loadAnalysisHistory(std::move(id));
                             self.reset();
                             co_await std::move(load);
                         }
                     }(weak_from_this(), *activeAnalysisMeetingId.get()));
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
    analysisProgress.set(1.0);
    endAnalysisRun("Analysis complete");
    analysisJustCompleted.set(true);
    selectedAnalysisModes.set({});
    analysisCustomInstructions.set("");
}

boost::asio::awaitable<void> LiveTranscriptionViewModel::loadAnalysisHistory(std::string meetingId)
{
    isLoadingAnalysisHistory.set(true);
    std::vector<AnalysisMetadataEntry> entries;
    try {
        auto list = listMeetingAnalyses(client(), std::move(meetingId));
        entries = co_await std::move(list);
    } catch (const std::exception&) {
        entries.clear();
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const AnalysisMetadataEntry& a, const AnalysisMetadataEntry& b) { return a.timestamp > b.timestamp; });
    analysisHistory.set(std::move(entries));
    isLoadingAnalysisHistory.set(false);
}

void LiveTranscriptionViewModel::retryFailedAnalysisModes(const std::vector<AnalysisMode>& modes,
                                                         std::optional<std::string> customInstructions)
{
    if (modes.empty() || isAnalyzing.get())
        return;
    selectedAnalysisModes.set(std::set<AnalysisMode>(modes.begin(), modes.end()));
    analysisCustomInstructions.set(customInstructions.value_or(""));
    tasks_.spawn("analysis retry", [](std::weak_ptr<LiveTranscriptionViewModel> weak) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock()) {
            auto run = self->startMeetingAnalysis();
            self.reset();
            co_await std::move(run);
        }
    }(weak_from_this()));
}

std::optional<std::string> LiveTranscriptionViewModel::viewedMeetingId() const
{
    if (selectedMeetingId.get())
        return selectedMeetingId.get();
    return microphoneMeetingId.get() ? microphoneMeetingId.get() : systemAudioMeetingId.get();
}

bool LiveTranscriptionViewModel::isViewingActiveAnalysisMeeting() const
{
    return viewedMeetingId() == activeAnalysisMeetingId.get();
}

} // namespace nuvlo::meeting
