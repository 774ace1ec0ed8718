#include "Settings/Transcription/ReactTranscriptionHistoryWebView.h"

#include <array>
#include <cmath>
#include <utility>

#include <boost/json/array.hpp>

#include "Support/DateDisplayPreferenceStore.h"
#include "Support/DateFormattingUtils.h"

namespace nuvlo {

namespace {

using HistoryTimeFrame = TranscriptionHistoryViewModel::TimeFrame;

constexpr std::array<std::pair<HistoryTimeFrame, std::string_view>, 4> historyTimeFrameIds{{
    {HistoryTimeFrame::day, "day"},
    {HistoryTimeFrame::week, "week"},
    {HistoryTimeFrame::month, "month"},
    {HistoryTimeFrame::all, "all"},
}};

template <class T> boost::json::value historyOptional(const std::optional<T>& value)
{
    return value ? boost::json::value(*value) : boost::json::value(nullptr);
}

// The page knows three states; "completed", any other text and none show as complete.
std::string_view historyRowStatus(const std::optional<std::string>& status)
{
    if (status == "pending" || status == "failed")
        return *status;
    return "complete";
}

} // namespace

std::string_view ReactTranscriptionHistoryWebView::timeFrameId(HistoryTimeFrame frame)
{
    for (const auto& [each, id] : historyTimeFrameIds)
        if (each == frame)
            return id;
    return "week";
}

std::optional<HistoryTimeFrame> ReactTranscriptionHistoryWebView::timeFrame(std::string_view id)
{
    for (const auto& [frame, each] : historyTimeFrameIds)
        if (each == id)
            return frame;
    return std::nullopt;
}

void ReactTranscriptionHistoryWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    const auto transcriptionId = stringValue(body, "transcriptionId");
    if (type == "requestSeekAudio") {
        handleSeekRequest(body);
    } else if (type == "requestSetTimeFrame" && requestId && stringValue(body, "timeFrameId")) {
        fire(onRequestSetTimeFrame, *requestId, *stringValue(body, "timeFrameId"));
    } else if (type == "requestSetSearchText" && requestId && stringValue(body, "text")) {
        fire(onRequestSetSearchText, *requestId, *stringValue(body, "text"));
    } else if (type == "requestPlayAudio" && requestId && transcriptionId) {
        fire(onRequestPlayAudio, *requestId, *transcriptionId);
    } else if (type == "requestStopAudio" && requestId) {
        fire(onRequestStopAudio, *requestId);
    } else if (type == "requestRetranscribe" && requestId && transcriptionId) {
        // A model id that is not text counts as none.
        fire(onRequestRetranscribe, *requestId, *transcriptionId, stringValue(body, "modelId"));
    } else if (type == "requestDeleteTranscription" && requestId && transcriptionId) {
        fire(onRequestDeleteTranscription, *requestId, *transcriptionId);
    } else {
        malformed(type);
    }
}

void ReactTranscriptionHistoryWebView::handleSeekRequest(const Body& body)
{
    const auto transcriptionId = stringValue(body, "transcriptionId");
    const auto seconds = numberValue(body, "seconds");
    if (!transcriptionId || transcriptionId->empty() || !seconds || !std::isfinite(*seconds) || *seconds < 0)
        malformed("requestSeekAudio");
    else
        fire(onRequestSeekAudio, *transcriptionId, *seconds);
}

SettingsPaneBridge::Body ReactTranscriptionHistoryWebView::recordPayload(const TranscriptionRecord& record)
{
    const auto style = DateDisplayPreferenceStore::shared().style().get();
    const bool showsEdit = record.wasEdited && record.editedText;
    return {
        {"id", record.id},
        {"formattedDate", DateFormattingUtils::formatTimestamp(record.timestamp, style)},
        {"formattedLastTranscribedDate", historyOptional(record.formattedLastTranscribedDate())},
        {"formattedDuration", record.formattedDuration()},
        {"displayText", showsEdit ? *record.editedText : record.transcriptionText},
        {"modelName", record.modelName},
        {"status", historyRowStatus(record.status)},
        {"errorMessage", historyOptional(record.errorMessage)},
    };
}

SettingsPaneBridge::Body ReactTranscriptionHistoryWebView::statePayload(const TranscriptionHistoryViewModel& viewModel)
{
    const auto& state = viewModel.state();
    boost::json::array models;
    for (const auto& model : state.availableRetranscriptionModels)
        models.push_back(Body{{"id", model.id},
                              {"displayName", model.displayName},
                              {"isApiModel", model.isApiModel},
                              {"provider", historyOptional(model.provider)}});
    boost::json::array rows;
    for (const auto& record : state.transcriptions)
        rows.push_back(recordPayload(record));
    return {
        {"isLoading", state.isLoading},
        {"error", historyOptional(state.error)},
        {"timeFrameId", timeFrameId(state.selectedTimeFrame)},
        {"searchText", state.searchText},
        {"currentlyPlayingId", historyOptional(state.currentlyPlayingID)},
        {"activeRetranscriptionId", historyOptional(state.activeRetranscriptionID)},
        {"retranscriptionProgressMessage", historyOptional(state.retranscriptionProgressMessage)},
        {"retranscriptionProgressFraction", historyOptional(state.retranscriptionProgressFraction)},
        {"currentGlobalTranscriptionModelId", state.currentGlobalTranscriptionModelId},
        {"availableRetranscriptionModels", std::move(models)},
        {"transcriptions", std::move(rows)},
    };
}

void ReactTranscriptionHistoryWebView::sendInit(const TranscriptionHistoryViewModel& viewModel) const
{
    auto payload = statePayload(viewModel);
    boost::json::array options;
    for (const auto& [frame, id] : historyTimeFrameIds)
        options.push_back(Body{{"id", id}, {"label", TranscriptionHistoryViewModel::label(frame)}});
    payload["timeFrameOptions"] = std::move(options);
    SettingsPaneBridge::sendInit(std::move(payload));
}

void ReactTranscriptionHistoryWebView::sendSnapshot(const TranscriptionHistoryViewModel& viewModel) const
{
    SettingsPaneBridge::sendSnapshot(statePayload(viewModel));
}

void ReactTranscriptionHistoryWebView::sendPlaybackProgress(const TranscriptionHistoryViewModel::PlaybackProgress& progress) const
{
    sendEvent({{"type", "playbackProgress"},
               {"transcriptionId", progress.transcriptionID},
               {"positionSeconds", progress.positionSeconds},
               {"durationSeconds", progress.durationSeconds}});
}

} // namespace nuvlo
