#include "App/Meeting/Bridge/MeetingBridgePublisher.h"

#include "App/Meeting/Analysis/MeetingActionProposalStore.h"
#include "App/Meeting/Bridge/MeetingActionProposalDTOBuilder.h"
#include "App/Meeting/Bridge/MeetingHistoryDTOBuilder.h"
#include "App/Meeting/Bridge/MeetingUIStateDTOBuilder.h"
#include "App/Meeting/Bridge/TranscriptLineDTOBuilder.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/PlatformNumberText.h"
#include "Support/Appearance/AestheticWebPayload.h"

namespace nuvlo::meeting {

namespace {

// The pages read every theme and font value as text; the text scale 1 reads "1.0".
std::map<std::string, std::string> stringPayload(const boost::json::object& payload)
{
    std::map<std::string, std::string> texts;
    for (const auto& [key, value] : payload) {
        std::string text;
        if (value.is_string())
            text = std::string(value.get_string());
        else if (value.is_double())
            text = audio::platformDoubleText(value.get_double());
        else if (value.is_int64())
            text = std::to_string(value.get_int64());
        else if (value.is_uint64())
            text = std::to_string(value.get_uint64());
        else if (value.is_bool())
            text = value.get_bool() ? "true" : "false";
        texts.emplace(std::string(key), std::move(text));
    }
    return texts;
}

} // namespace

std::shared_ptr<MeetingBridgePublisher> MeetingBridgePublisher::make(std::shared_ptr<LiveTranscriptionViewModel> viewModel)
{
    auto publisher = std::shared_ptr<MeetingBridgePublisher>(new MeetingBridgePublisher(std::move(viewModel)));
    publisher->observe();
    return publisher;
}

MeetingBridgePublisher::MeetingBridgePublisher(std::shared_ptr<LiveTranscriptionViewModel> viewModel)
    : viewModel_(std::move(viewModel))
{
}

MeetingBridgePublisher::~MeetingBridgePublisher() { tasks_.close(); }

void MeetingBridgePublisher::attach(const MeetingPresentationToken& token, EventSink sink, MeterSink meterSink)
{
    sinks_[token] = std::move(sink);
    meterSinks_[token] = std::move(meterSink);
    revisions_[token] = 0;
}

void MeetingBridgePublisher::detach(const MeetingPresentationToken& token)
{
    sinks_.erase(token);
    meterSinks_.erase(token);
    revisions_.erase(token);
}

MeetingBridgeEvent MeetingBridgePublisher::makeEvent(const std::string& type, std::int64_t revision) const
{
    MeetingBridgeEvent event;
    event.type = type;
    event.revision = revision;
    event.selectionGeneration = selectionGeneration_;
    return event;
}

void MeetingBridgePublisher::broadcast(const std::string& type, const std::function<void(MeetingBridgeEvent&)>& configure)
{
    // A sink that attaches or detaches a page does not change this broadcast.
    const auto sinks = sinks_;
    for (const auto& [token, sink] : sinks) {
        // A page detached by an earlier sink of this broadcast keeps no revision.
        const auto found = revisions_.find(token);
        const auto revision = (found == revisions_.end() ? 0 : found->second) + 1;
        if (found != revisions_.end())
            found->second = revision;
        auto event = makeEvent(type, revision);
        configure(event);
        sink(event);
    }
}

void MeetingBridgePublisher::flushPendingChanges()
{
    emitTranscriptPatch();
    reconcile();
    emitProposalsDelta();
}

void MeetingBridgePublisher::sendSnapshot(const MeetingPresentationToken& to)
{
    if (!sinks_.count(to))
        return;
    flushPendingChanges();
    // The flush may have reached a sink that detached this page.
    const auto sink = sinks_.find(to);
    if (sink == sinks_.end())
        return;
    lastUI_ = buildUIState();
    lastTranscript_ = buildTranscript();
    lastTranscriptIndex_ = TranscriptPatchDTO::indexOf(lastTranscript_);
    lastHistory_ = buildHistory();
    lastAnalysisHistory_ = buildAnalysisHistory();
    lastProposals_ = buildProposals();
    revisions_[to] = 0;
    auto event = makeEvent("snapshot", 0);
    event.ui = lastUI_;
    event.transcript = lastTranscript_;
    event.history = lastHistory_;
    event.analysisHistory = lastAnalysisHistory_;
    event.proposals = lastProposals_;
    event.analysisResult = lastAnalysisResult_;
    event.theme = stringPayload(AestheticWebPayload::themePayload());
    event.fonts = stringPayload(AestheticWebPayload::fontPayload());
    const auto eventSink = sink->second;
    eventSink(event);
    if (const auto meter = meterSinks_.find(to); meter != meterSinks_.end()) {
        const auto meterSink = meter->second;
        meterSink(currentLevels());
    }
    replayRecentFocusRequest(to, runtime::Runtime::current().clock().wallNow());
}

void MeetingBridgePublisher::reconcile()
{
    synchronizeSelectionGeneration();
    auto ui = buildUIState();
    const auto levelsAside = [](MeetingUIStateDTO state) {
        state.microphoneAudioLevel = 0;
        state.systemAudioLevel = 0;
        return state;
    };
    if (!lastUI_ || !(levelsAside(*lastUI_) == levelsAside(ui))) {
        lastUI_ = ui;
        broadcast("sessionDelta", [&](MeetingBridgeEvent& event) { event.ui = ui; });
    }
    auto history = buildHistory();
    if (history != lastHistory_) {
        lastHistory_ = history;
        broadcast("historyDelta", [&](MeetingBridgeEvent& event) { event.history = history; });
    }
    auto analysisHistory = buildAnalysisHistory();
    if (analysisHistory != lastAnalysisHistory_) {
        lastAnalysisHistory_ = analysisHistory;
        broadcast("analysisHistoryDelta", [&](MeetingBridgeEvent& event) { event.analysisHistory = analysisHistory; });
    }
}

void MeetingBridgePublisher::setCompanionWindowOpen(bool open)
{
    if (open == isCompanionWindowOpen_)
        return;
    isCompanionWindowOpen_ = open;
    reconcile();
}

void MeetingBridgePublisher::synchronizeSelectionGeneration()
{
    const auto& selected = viewModel_->selectedMeetingId.get();
    if (selected == lastSelectedMeetingId_)
        return;
    lastSelectedMeetingId_ = selected;
    ++selectionGeneration_;
}

void MeetingBridgePublisher::advanceSelectionGeneration()
{
    ++selectionGeneration_;
    lastSelectedMeetingId_ = viewModel_->selectedMeetingId.get();
}

void MeetingBridgePublisher::publishValidationError(std::string code, std::string message)
{
    broadcast("validationError", [&](MeetingBridgeEvent& event) {
        event.validationErrorCode = code;
        event.validationErrorMessage = message;
    });
}

void MeetingBridgePublisher::publishMeter(const MeetingMeterPayload& payload)
{
    const auto meterSinks = meterSinks_;
    for (const auto& [token, sink] : meterSinks)
        sink(payload);
}

MeetingMeterPayload MeetingBridgePublisher::currentLevels() const
{
    return {viewModel_->microphoneAudioLevelSubject.get(), viewModel_->systemAudioLevelSubject.get()};
}

MeetingUIStateDTO MeetingBridgePublisher::buildUIState()
{
    return MeetingUIStateDTOBuilder::build(*viewModel_, isCompanionWindowOpen_, audioProcessIconDataUrls_);
}

std::vector<TranscriptLineDTO> MeetingBridgePublisher::buildTranscript() const
{
    return TranscriptLineDTOBuilder::build(viewModel_->transcriptionLines.get());
}

std::vector<MeetingListItemDTO> MeetingBridgePublisher::buildHistory() const
{
    return MeetingHistoryDTOBuilder::history(viewModel_->meetings.get());
}

std::vector<AnalysisMetadataEntryDTO> MeetingBridgePublisher::buildAnalysisHistory() const
{
    return MeetingHistoryDTOBuilder::analysisHistory(viewModel_->analysisHistory.get());
}

std::vector<MeetingActionProposalDTO> MeetingBridgePublisher::buildProposals() const
{
    return MeetingActionProposalDTOBuilder::rows(proposalStore_.get());
}

} // namespace nuvlo::meeting
