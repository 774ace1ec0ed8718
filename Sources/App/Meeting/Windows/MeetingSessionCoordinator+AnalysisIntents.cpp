// The session's intents on post-processing, the session's automation and meeting analyses.
#include <algorithm>

#include "App/Meeting/Analysis/MeetingAnalysis.h"
#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingIntentPayload.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/Meeting/Windows/MeetingValidationError.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Meetings/MeetingsAPI.h"

namespace nuvlo::meeting {

namespace {

using AnalysisIntent = MeetingBridgeIntent;
using AnalysisErrors = MeetingValidationErrors;

// Every entry named as a mode, or none when one is not.
std::optional<std::vector<AnalysisMode>> namedModes(const std::vector<std::string>& entries)
{
    std::vector<AnalysisMode> modes;
    for (const auto& entry : entries) {
        const auto mode = json::fromRawText<AnalysisMode>(entry);
        if (!mode)
            return std::nullopt;
        modes.push_back(*mode);
    }
    return modes;
}

bool offersAnalysisModel(const LiveTranscriptionViewModel& model, const std::string& id)
{
    const auto listed = [&](const std::vector<ReasoningModelInfoVM>& models) {
        return std::any_of(models.begin(), models.end(), [&](const auto& offered) { return offered.id == id; });
    };
    return listed(model.localAnalysisModels.get()) || listed(model.apiAnalysisModels.get());
}

std::optional<std::string> nonEmptyFilename(const boost::json::object& payload)
{
    auto filename = MeetingIntentPayload::string("filename", payload);
    return filename && !filename->empty() ? filename : std::nullopt;
}

boost::asio::awaitable<void> postProcess(std::shared_ptr<LiveTranscriptionViewModel> model, std::string operation)
{
    auto processing = model->postProcessing().startPostProcessing(std::move(operation), false);
    co_await std::move(processing);
}

boost::asio::awaitable<void> openStoredAnalysis(std::shared_ptr<LiveTranscriptionViewModel> model,
                                                std::string meetingId, std::string filename)
{
    auto viewing = model->viewAnalysis(std::move(meetingId), std::move(filename));
    co_await std::move(viewing);
}

// A failed deletion is dropped: the list stays as it was.
boost::asio::awaitable<void> deleteStoredAnalysis(APIClient& client, std::shared_ptr<LiveTranscriptionViewModel> model,
                                                  std::string meetingId, std::string filename)
{
    bool deleted = false;
    try {
        co_await deleteMeetingAnalysis(client, meetingId, std::move(filename));
        deleted = true;
    } catch (const std::exception&) {
    }
    if (deleted) {
        auto reloading = model->loadAnalysisHistory(std::move(meetingId));
        co_await std::move(reloading);
    }
}

} // namespace

void MeetingSessionCoordinator::handlePostProcessingIntent(MeetingBridgeIntent intent, const boost::json::object& payload)
{
    auto& model = *viewModel_;
    if (intent == AnalysisIntent::setPostProcessingModel) {
        const auto chosen = MeetingIntentPayload::string("model", payload);
        const auto& offered = model.availableModels.get();
        if (model.isPostProcessing.get() || !chosen || std::find(offered.begin(), offered.end(), *chosen) == offered.end())
            return refuse(AnalysisErrors::invalidPostProcessingModel);
        model.postProcessingModel.set(*chosen);
        return;
    }
    const auto operation = MeetingIntentPayload::string("operation", payload);
    if (model.isRecording.get() || !model.hasRecordedAudio.get() || model.isPostProcessing.get() || !operation ||
        (*operation != "transcribe" && *operation != "diarize"))
        return refuse(AnalysisErrors::postProcessingUnavailable);
    startDetached(postProcess(viewModel_, *operation));
}

void MeetingSessionCoordinator::handleAutomationIntent(const boost::json::object& payload)
{
    const auto onStop = MeetingIntentPayload::optionalBool("autoRetranscribeOnStop", payload);
    const auto during = MeetingIntentPayload::optionalBool("autoRetranscribeDuringRecording", payload);
    const auto onComplete = MeetingIntentPayload::optionalBool("autoAnalyzeOnComplete", payload);
    const auto instructions = MeetingIntentPayload::optionalString("autoAnalyzeCustomInstructions", payload);
    if (onStop.isInvalid() || during.isInvalid() || onComplete.isInvalid() || instructions.isInvalid())
        return refuse(AnalysisErrors::invalidAutomation);
    std::optional<std::vector<std::string>> modes;
    if (payload.contains("autoAnalyzeModes")) {
        modes = MeetingIntentPayload::strings("autoAnalyzeModes", payload);
        if (!modes)
            return refuse(AnalysisErrors::invalidAutomationMode);
        // A custom analysis needs its instructions written at the time: never automatic.
        const bool allAutomatic = std::all_of(modes->begin(), modes->end(), [](const std::string& entry) {
            const auto mode = json::fromRawText<AnalysisMode>(entry);
            return mode && *mode != AnalysisMode::custom;
        });
        if (!allAutomatic)
            return refuse(AnalysisErrors::invalidAutomationMode);
    }
    std::optional<std::string> timing;
    if (payload.contains("autoAnalyzeTiming")) {
        timing = MeetingIntentPayload::string("autoAnalyzeTiming", payload);
        if (!timing || (*timing != "before" && *timing != "after"))
            return refuse(AnalysisErrors::invalidAnalysisTiming);
    }
    auto& model = *viewModel_;
    if (const auto* value = onStop.get())
        model.sessionAutoRetranscribeOnStop.set(*value);
    if (const auto* value = during.get())
        model.sessionAutoRetranscribeDuringRecording.set(*value);
    if (const auto* value = onComplete.get())
        model.sessionAutoAnalyzeOnComplete.set(*value);
    if (modes)
        model.sessionAutoAnalyzeModes.set(std::move(*modes));
    if (const auto* value = instructions.get())
        model.sessionAutoAnalyzeCustomInstructions.set(*value);
    if (timing)
        model.sessionAutoAnalyzeTiming.set(std::move(*timing));
}

void MeetingSessionCoordinator::handleAnalysisConfigurationIntent(const boost::json::object& payload)
{
    std::optional<std::set<AnalysisMode>> modes;
    if (payload.contains("modes")) {
        const auto entries = MeetingIntentPayload::strings("modes", payload);
        const auto named = entries ? namedModes(*entries) : std::nullopt;
        if (!named)
            return refuse(AnalysisErrors::invalidAnalysisMode);
        modes.emplace(named->begin(), named->end());
    }
    const auto instructions = MeetingIntentPayload::optionalString("customInstructions", payload);
    const auto expanded = MeetingIntentPayload::optionalBool("isExpanded", payload);
    if (instructions.isInvalid() || expanded.isInvalid())
        return refuse(AnalysisErrors::invalidAnalysisConfiguration);
    auto& model = *viewModel_;
    std::optional<std::string> modelId;
    if (payload.contains("modelId")) {
        modelId = MeetingIntentPayload::string("modelId", payload);
        if (!modelId || !offersAnalysisModel(model, *modelId))
            return refuse(AnalysisErrors::invalidAnalysisModel);
    }
    if (modes)
        model.selectedAnalysisModes.set(std::move(*modes));
    if (const auto* value = instructions.get())
        model.analysisCustomInstructions.set(*value);
    if (modelId)
        model.selectedAnalysisModelId.set(std::move(modelId));
    if (const auto* value = expanded.get())
        model.isAnalysisSectionExpanded.set(*value);
}

void MeetingSessionCoordinator::handleAnalysisIntent(MeetingBridgeIntent intent, const boost::json::object& payload)
{
    auto& model = *viewModel_;
    switch (intent) {
    case AnalysisIntent::startAnalysis:
        if (model.isRecording.get() || !model.hasTranscription.get() || model.isAnalyzing.get() ||
            model.selectedAnalysisModes.get().empty() || !model.selectedAnalysisModelId.get())
            return refuse(AnalysisErrors::analysisUnavailable);
        return startDetached(runViewModelOperation<&LiveTranscriptionViewModel::startMeetingAnalysis>(viewModel_));
    case AnalysisIntent::viewAnalysis: {
        const auto filename = nonEmptyFilename(payload);
        if (!filename)
            return;
        std::optional<MeetingAnalysis::FailedAnalysisOpen> failedOpen;
        const auto& requestedFile = model.analysisResultRequestedFilename.get();
        const auto& requestedMeeting = model.analysis().analysisResultRequestedMeetingId();
        if (requestedFile && requestedMeeting)
            failedOpen = MeetingAnalysis::FailedAnalysisOpen{*requestedFile, *requestedMeeting};
        std::vector<std::string> stored;
        for (const auto& entry : model.analysisHistory.get())
            stored.push_back(entry.filename);
        const auto target = MeetingAnalysis::analysisViewTargetMeetingId(
            *filename, MeetingIntentPayload::string("meetingId", payload), model.selectedMeetingId.get(),
            model.activeAnalysisMeetingId.get(), stored, model.meetings.get(), failedOpen);
        if (!target)
            return refuse(AnalysisErrors::analysisNotFound);
        return startDetached(openStoredAnalysis(viewModel_, *target, *filename));
    }
    case AnalysisIntent::deleteAnalysis: {
        const auto filename = nonEmptyFilename(payload);
        const auto& stored = model.analysisHistory.get();
        if (!filename || std::none_of(stored.begin(), stored.end(), [&](const auto& e) { return e.filename == *filename; }))
            return;
        const auto meetingId = model.selectedMeetingId.get() ? model.selectedMeetingId.get() : model.activeAnalysisMeetingId.get();
        if (!meetingId)
            return;
        // The session's backend, not necessarily the process's.
        auto& client = stores_.client ? *stores_.client : APIClient::shared();
        return startDetached(deleteStoredAnalysis(client, viewModel_, *meetingId, *filename));
    }
    case AnalysisIntent::retryAnalysisModes: {
        const auto filename = nonEmptyFilename(payload);
        const auto entries = MeetingIntentPayload::strings("modes", payload);
        if (!filename || !entries || entries->empty())
            return;
        const auto& shown = bridgePublisher_->lastAnalysisResult();
        if (shown && shown->filename && *shown->filename != *filename)
            return refuse(AnalysisErrors::staleAnalysis);
        const auto modes = namedModes(*entries);
        if (!modes)
            return refuse(AnalysisErrors::invalidRetryModes);
        model.retryFailedAnalysisModes(*modes, shown ? shown->customInstructions : std::nullopt);
        return;
    }
    default:
        return;
    }
}

} // namespace nuvlo::meeting
