// The session's intents on the meeting history and its search, the current meeting's details and
// the capture sources of the next recording.
#include <algorithm>

#include "App/Meeting/History/MeetingHistory.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Windows/MeetingIntentPayload.h"
#include "App/Meeting/Windows/MeetingSessionCoordinator.h"
#include "App/Meeting/Windows/MeetingValidationError.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"

namespace nuvlo::meeting {

namespace {

using HistoryIntent = MeetingBridgeIntent;
using HistoryErrors = MeetingValidationErrors;

// The id when it names a meeting of the loaded history list.
std::optional<std::string> listedMeetingId(const LiveTranscriptionViewModel& model, const boost::json::object& payload)
{
    auto id = MeetingIntentPayload::string("meetingId", payload);
    if (!id)
        return std::nullopt;
    const auto& meetings = model.meetings.get();
    const bool listed = std::any_of(meetings.begin(), meetings.end(), [&](const auto& meeting) { return meeting.id == *id; });
    return listed ? id : std::nullopt;
}

std::optional<audio::AudioProcess> offeredProcess(const LiveTranscriptionViewModel& model, std::int32_t id)
{
    for (const auto& group : model.availableAudioProcesses.get())
        for (const auto& process : group.processes)
            if (process.id == id)
                return process;
    return std::nullopt;
}

boost::asio::awaitable<void> selectListedMeeting(std::shared_ptr<LiveTranscriptionViewModel> model, std::string id)
{
    auto selecting = model->selectMeeting(std::move(id));
    co_await std::move(selecting);
}

boost::asio::awaitable<void> loadMoreListedMeetings(std::shared_ptr<LiveTranscriptionViewModel> model)
{
    auto loading = model->history().loadMoreMeetingHistory();
    co_await std::move(loading);
}

boost::asio::awaitable<void> deleteListedMeeting(std::shared_ptr<LiveTranscriptionViewModel> model, std::string id)
{
    auto deleting = model->deleteMeeting(std::move(id));
    co_await std::move(deleting);
}

} // namespace

void MeetingSessionCoordinator::refuse(const MeetingValidationError& error) { publishValidationError(error.code, error.message); }

void MeetingSessionCoordinator::handleHistoryIntent(MeetingBridgeIntent intent, const boost::json::object& payload)
{
    auto& model = *viewModel_;
    switch (intent) {
    case HistoryIntent::selectMeeting:
    case HistoryIntent::deleteMeeting: {
        const auto id = listedMeetingId(model, payload);
        if (!id)
            return refuse(HistoryErrors::staleMeeting);
        if (intent == HistoryIntent::selectMeeting)
            return startDetached(selectListedMeeting(viewModel_, *id));
        if (model.isAnalyzing.get() && model.activeAnalysisMeetingId.get() == *id)
            return refuse(HistoryErrors::analysisActive);
        return startDetached(deleteListedMeeting(viewModel_, *id));
    }
    case HistoryIntent::setSidebarCollapsed: {
        const auto collapsed = MeetingIntentPayload::boolean("collapsed", payload);
        if (!collapsed)
            return refuse(HistoryErrors::invalidSidebarState);
        model.history().setSidebarCollapsed(*collapsed);
        return;
    }
    case HistoryIntent::setMeetingSearch: {
        auto text = MeetingIntentPayload::string("text", payload);
        if (!text)
            return refuse(HistoryErrors::invalidSearch);
        ++model.history().meetingHistoryRequestGeneration;
        model.meetingSearchText.set(std::move(*text));
        model.history().triggerMeetingSearch();
        return;
    }
    case HistoryIntent::setMeetingSearchFilters: {
        auto filters = MeetingIntentPayload::meetingHistorySearchFilters(payload);
        if (!filters)
            return refuse(HistoryErrors::invalidSearchFilters);
        ++model.history().meetingHistoryRequestGeneration;
        model.meetingSearchFilters.set(std::move(*filters));
        model.history().triggerMeetingSearch();
        return;
    }
    case HistoryIntent::loadMoreMeetings:
        startDetached(loadMoreListedMeetings(viewModel_));
        return;
    default:
        return;
    }
}

void MeetingSessionCoordinator::handleMetadataIntent(const boost::json::object& payload)
{
    const auto name = MeetingIntentPayload::optionalString("name", payload);
    const auto purpose = MeetingIntentPayload::optionalString("purpose", payload);
    const auto participants = MeetingIntentPayload::optionalString("participants", payload);
    if (name.isInvalid() || purpose.isInvalid() || participants.isInvalid())
        return refuse(HistoryErrors::invalidMetadata);
    auto& model = *viewModel_;
    if (const auto* text = name.get())
        model.meetingName.set(*text);
    if (const auto* text = purpose.get())
        model.meetingPurpose.set(*text);
    if (const auto* text = participants.get())
        model.meetingParticipants.set(*text);
    model.scheduleMeetingMetadataSave();
}

void MeetingSessionCoordinator::handleAudioSourceIntent(const boost::json::object& payload)
{
    auto& model = *viewModel_;
    // A start under way records with the sources it was admitted with.
    if (model.isRecordingUnderWay() || model.isViewingPastMeeting.get())
        return refuse(HistoryErrors::audioSourceLocked);
    const auto microphone = MeetingIntentPayload::optionalBool("enableMicrophone", payload);
    if (microphone.isInvalid())
        return refuse(HistoryErrors::invalidAudioSource);
    std::optional<SystemAudioCaptureMode> mode;
    if (const auto* given = payload.if_contains("captureMode")) {
        mode = given->is_string() ? systemAudioCaptureModeFromText(given->get_string()) : std::nullopt;
        if (!mode)
            return refuse(HistoryErrors::invalidAudioMode);
    }
    std::optional<audio::AudioProcess> process;
    if (const auto* given = payload.if_contains("processId")) {
        const auto id = MeetingIntentPayload::int32Value(given);
        if (!id)
            return refuse(HistoryErrors::invalidProcess);
        process = offeredProcess(model, *id);
        if (!process)
            return refuse(HistoryErrors::staleProcess);
    }
    if (const auto* enabled = microphone.get())
        model.enableMicrophone.set(*enabled);
    if (mode)
        model.systemAudioCaptureMode.set(*mode);
    if (process && platform::environment().processInfo->operatingSystemVersion().majorVersion >= 14)
        model.setSelectedAudioProcess(std::move(process));
}

} // namespace nuvlo::meeting
