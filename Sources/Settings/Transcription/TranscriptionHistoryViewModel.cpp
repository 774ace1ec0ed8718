#include "Settings/Transcription/TranscriptionHistoryViewModel.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include <boost/json/object.hpp>

#include "Models/RetranscribeRequestBody.h"
#include "Models/RetranscribeResponse.h"
#include "Platform/Audio/AudioPlayer.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/NumberMember.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/EventSocket/WebSocketEvent.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/Transcription/TranscriptionAPI.h"

namespace nuvlo {

namespace {

std::string historyFailureText(const std::exception_ptr& failure) { return runtime::describeFailure(failure, "Unknown error"); }

} // namespace

std::optional<std::int64_t> TranscriptionHistoryViewModel::days(TimeFrame frame)
{
    switch (frame) {
    case TimeFrame::day: return 1;
    case TimeFrame::week: return 7;
    case TimeFrame::month: return 30;
    case TimeFrame::all: break;
    }
    return std::nullopt;
}

std::string_view TranscriptionHistoryViewModel::label(TimeFrame frame)
{
    switch (frame) {
    case TimeFrame::day: return "24 Hours";
    case TimeFrame::week: return "7 Days";
    case TimeFrame::month: return "30 Days";
    case TimeFrame::all: break;
    }
    return "All Time";
}

std::shared_ptr<TranscriptionHistoryViewModel> TranscriptionHistoryViewModel::make(APIClient& client,
                                                                                   std::shared_ptr<WebSocketService> socket)
{
    std::shared_ptr<TranscriptionHistoryViewModel> model(new TranscriptionHistoryViewModel(client, std::move(socket)));
    model->setupWebSocketProgressSubscription();
    model->tasks_.spawn("re-transcription models", loadRetranscriptionModels(model, &client));
    return model;
}

TranscriptionHistoryViewModel::TranscriptionHistoryViewModel(APIClient& client, std::shared_ptr<WebSocketService> socket)
    : client_(client)
    , socket_(std::move(socket))
{
}

TranscriptionHistoryViewModel::~TranscriptionHistoryViewModel()
{
    if (audioPlayer_)
        audioPlayer_->setFinishedHandler({});
    tasks_.close();
}

void TranscriptionHistoryViewModel::setSelectedTimeFrame(TimeFrame frame)
{
    publish([frame](State& state) { state.selectedTimeFrame = frame; });
}

void TranscriptionHistoryViewModel::setSearchText(std::string text)
{
    publish([&text](State& state) { state.searchText = std::move(text); });
}

boost::asio::awaitable<void> TranscriptionHistoryViewModel::loadTranscriptions(std::optional<std::int64_t> days,
                                                                               std::int64_t limit)
{
    const auto generation = ++loadGeneration_;
    publish([](State& state) {
        state.isLoading = true;
        state.error.reset();
    });
    std::optional<TranscriptionHistoryResponse> answer;
    std::exception_ptr failure;
    try {
        std::function<boost::asio::awaitable<TranscriptionHistoryResponse>()> read = [this, days, limit] {
            return fetchList(days, limit);
        };
        auto loading = listOrder_.load(std::move(read));
        answer = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer load, or a newer search (which cancels this one), reports instead.
    if (generation != loadGeneration_)
        co_return;
    publish([&](State& state) {
        if (failure)
            state.error = (state.searchText.empty() ? "Failed to load transcriptions: " : "Search failed: ") +
                          historyFailureText(failure);
        else if (answer->success)
            state.transcriptions = std::move(answer->transcriptions);
        else
            state.error = answer->error.value_or("Unknown error occurred");
        state.isLoading = false;
    });
}

boost::asio::awaitable<TranscriptionHistoryResponse> TranscriptionHistoryViewModel::fetchList(std::optional<std::int64_t> days,
                                                                                              std::int64_t limit)
{
    if (state_.searchText.empty()) {
        auto listed = co_await listTranscriptions(client_, days, limit);
        co_return listed;
    }
    const auto limitText = std::to_string(limit);
    const auto query = days ? URLEncoding::query({{"query", state_.searchText}, {"days", std::to_string(*days)}, {"limit", limitText}})
                            : URLEncoding::query({{"query", state_.searchText}, {"limit", limitText}});
    const auto path = "/transcription/search" + query;
    const auto body = co_await client_.get(path);
    co_return json::decodeJSON<TranscriptionHistoryResponse>(body);
}

void TranscriptionHistoryViewModel::performSearch()
{
    tasks_.cancel(searchTask_);
    ++loadGeneration_;
    searchTask_ = tasks_.spawn("history search", searchAfterPause(weak_from_this()));
}

boost::asio::awaitable<void> TranscriptionHistoryViewModel::searchAfterPause(std::weak_ptr<TranscriptionHistoryViewModel> weak)
{
    if (!co_await runtime::sleepFor(searchDebounce))
        co_return;
    auto self = weak.lock();
    if (!self)
        co_return;
    const auto days = TranscriptionHistoryViewModel::days(self->state_.selectedTimeFrame);
    co_await self->loadTranscriptions(days, listLimit);
}

boost::asio::awaitable<bool> TranscriptionHistoryViewModel::playAudio(TranscriptionRecord record)
{
    stopAudio();
    const auto generation = ++playGeneration_;
    publish([&record](State& state) {
        state.error.reset();
        state.currentlyPlayingID = record.id;
    });
    std::shared_ptr<platform::audio::AudioPlayer> player;
    std::exception_ptr failure;
    try {
        const auto path = "/transcription/audio/" + URLEncoding::pathSegment(record.id);
        auto bytes = co_await client_.get(path);
        if (generation == playGeneration_)
            player = platform::environment().audioPlayers->makePlayer(std::move(bytes));
    } catch (...) {
        failure = std::current_exception();
    }
    // A newer play or a stop came meanwhile: what was fetched is dropped, and nothing is reported.
    if (generation != playGeneration_)
        co_return false;
    if (failure) {
        publish([&failure](State& state) {
            state.currentlyPlayingID.reset();
            state.error = "Failed to play audio: " + historyFailureText(failure);
        });
        co_return false;
    }
    audioPlayer_ = player;
    player->setFinishedHandler([weak = weak_from_this(), generation](bool) {
        if (auto self = weak.lock())
            self->tasks_.spawn("playback finished", [](std::weak_ptr<TranscriptionHistoryViewModel> weak,
                                                      std::uint64_t generation) -> boost::asio::awaitable<void> {
                if (auto self = weak.lock())
                    self->handlePlaybackFinished(generation);
                co_return;
            }(weak, generation));
    });
    player->prepareToPlay();
    if (!player->play()) {
        stopAudio();
        publish([](State& state) { state.error = "Failed to play audio."; });
        co_return false;
    }
    startPlaybackProgressUpdates();
    co_return true;
}

void TranscriptionHistoryViewModel::handlePlaybackFinished(std::uint64_t generation)
{
    if (generation != playGeneration_)
        return;
    tasks_.cancel(std::exchange(playbackProgressTask_, 0));
    // The player stays until the next stop or play.
    publish([](State& state) { state.currentlyPlayingID.reset(); });
}

void TranscriptionHistoryViewModel::stopAudio()
{
    tasks_.cancel(std::exchange(playbackProgressTask_, 0));
    ++playGeneration_;
    if (auto player = std::exchange(audioPlayer_, nullptr)) {
        player->setFinishedHandler({});
        player->stop();
    }
    publish([](State& state) { state.currentlyPlayingID.reset(); });
}

void TranscriptionHistoryViewModel::seekAudio(double seconds)
{
    if (!audioPlayer_ || !state_.currentlyPlayingID)
        return;
    const double duration = audioPlayer_->duration();
    const bool bounded = std::isfinite(seconds) && std::isfinite(duration) && duration > 0;
    audioPlayer_->setCurrentTime(bounded ? std::clamp(seconds, 0.0, duration) : 0.0);
    publishPlaybackProgress();
}

void TranscriptionHistoryViewModel::publishPlaybackProgress()
{
    if (!audioPlayer_ || !state_.currentlyPlayingID)
        return;
    const double duration = audioPlayer_->duration();
    if (!std::isfinite(duration) || duration <= 0)
        return;
    const double current = audioPlayer_->currentTime();
    const double position = std::isfinite(current) ? std::clamp(current, 0.0, duration) : 0.0;
    if (onPlaybackProgress)
        onPlaybackProgress({*state_.currentlyPlayingID, position, duration});
}

void TranscriptionHistoryViewModel::startPlaybackProgressUpdates()
{
    tasks_.cancel(std::exchange(playbackProgressTask_, 0));
    publishPlaybackProgress();
    playbackProgressTask_ = tasks_.spawn("playback progress", reportProgressWhilePlaying(weak_from_this()));
}

boost::asio::awaitable<void> TranscriptionHistoryViewModel::reportProgressWhilePlaying(
    std::weak_ptr<TranscriptionHistoryViewModel> weak)
{
    while (co_await runtime::sleepFor(progressInterval)) {
        auto self = weak.lock();
        if (!self)
            co_return;
        self->publishPlaybackProgress();
    }
}

boost::asio::awaitable<bool> TranscriptionHistoryViewModel::deleteTranscription(TranscriptionRecord record)
{
    publish([](State& state) { state.error.reset(); });
    const auto underWay = listOrder_.beginChange();
    std::exception_ptr failure;
    try {
        const auto path = "/transcription/" + URLEncoding::pathSegment(record.id);
        co_await client_.delete_(path);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        publish([&failure](State& state) { state.error = "Failed to delete transcription: " + historyFailureText(failure); });
        co_return false;
    }
    publish([&record](State& state) {
        std::erase_if(state.transcriptions, [&record](const TranscriptionRecord& row) { return row.id == record.id; });
    });
    co_return true;
}

boost::asio::awaitable<void> TranscriptionHistoryViewModel::loadRetranscriptionModels(
    std::weak_ptr<TranscriptionHistoryViewModel> weak, APIClient* client)
{
    auto loaded = co_await TranscriptionModelOption::loadAll(*client);
    auto self = weak.lock();
    if (!self)
        co_return;
    self->publish([&loaded](State& state) {
        state.availableRetranscriptionModels = std::move(loaded.localModels);
        state.availableRetranscriptionModels.insert(state.availableRetranscriptionModels.end(), loaded.apiModels.begin(),
                                                    loaded.apiModels.end());
        state.currentGlobalTranscriptionModelId = std::move(loaded.currentModelId);
    });
}

boost::asio::awaitable<bool> TranscriptionHistoryViewModel::retranscribe(TranscriptionRecord record,
                                                                         std::optional<std::string> modelId)
{
    publish([&record](State& state) {
        state.error.reset();
        state.activeRetranscriptionID = record.id;
        state.retranscriptionProgressMessage = "Preparing retranscription...";
        state.retranscriptionProgressFraction.reset();
    });
    std::optional<RetranscribeResponse> answer;
    std::exception_ptr failure;
    try {
        const auto path = "/transcription/" + URLEncoding::pathSegment(record.id) + "/retranscribe";
        std::optional<RetranscribeRequestBody> body = RetranscribeRequestBody{std::move(modelId)};
        auto posting = client_.postForData(path, std::move(body));
        const auto bytes = co_await std::move(posting);
        answer = json::decodeJSON<RetranscribeResponse>(bytes);
    } catch (...) {
        failure = std::current_exception();
    }
    const auto days = TranscriptionHistoryViewModel::days(state_.selectedTimeFrame);
    co_await loadTranscriptions(days, listLimit);
    clearRetranscriptionProgress();
    // Set after the reload, which clears the error when it starts.
    if (failure) {
        publish([&failure](State& state) { state.error = "Failed to retranscribe: " + historyFailureText(failure); });
        co_return false;
    }
    if (answer->success)
        co_return true;
    if (answer->error)
        publish([&answer](State& state) { state.error = answer->error; });
    co_return false;
}

void TranscriptionHistoryViewModel::clearRetranscriptionProgress()
{
    publish([](State& state) {
        state.activeRetranscriptionID.reset();
        state.retranscriptionProgressMessage.reset();
        state.retranscriptionProgressFraction.reset();
    });
}

void TranscriptionHistoryViewModel::setupWebSocketProgressSubscription()
{
    cancellables_.push_back(socket_->eventSubject.subscribe([weak = weak_from_this()](const WebSocketEvent& event) {
        if (event.kind != WebSocketEvent::Kind::transcriptionProgress)
            return;
        if (auto self = weak.lock())
            self->handleProgressEvent(event);
    }));
}

void TranscriptionHistoryViewModel::handleProgressEvent(const WebSocketEvent& event)
{
    // Progress events name no record: while one re-transcription runs, every one counts.
    const auto* payload = event.message();
    if (!state_.activeRetranscriptionID || !payload)
        return;
    std::optional<std::string> message;
    if (const auto* text = payload->if_contains("message"); text && text->is_string() && !text->as_string().empty())
        message = std::string(text->as_string());
    std::optional<double> fraction;
    if (auto stage = json::numberMember(*payload, "stage_progress")) {
        fraction = *stage;
    } else {
        const auto current = json::numberMember(*payload, "current_time_seconds");
        const auto total = json::numberMember(*payload, "audio_duration_seconds");
        if (current && total && *total > 0)
            fraction = *current / *total;
    }
    if (!message && !fraction)
        return;
    publish([&message, &fraction](State& state) {
        if (message)
            state.retranscriptionProgressMessage = std::move(message);
        if (fraction)
            state.retranscriptionProgressFraction = std::clamp(*fraction, 0.0, 1.0);
    });
}

} // namespace nuvlo
