// The dictation history pane's state and operations: the list for a time frame, narrowed by a
// debounced search; playback of a dictation's audio with position reports; deletion; and
// re-transcription with progress from the event socket. Only the newest list load and the newest
// playback request act on what they fetched. Knows nothing of the page. Main thread only; made
// with make(), and its tasks and subscriptions hold it weakly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/TranscriptionHistoryResponse.h"
#include "Models/TranscriptionRecord.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Settings/LoadChangeOrder.h"
#include "Services/Transcription/TranscriptionModelOption.h"

namespace nuvlo::platform::audio {
class AudioPlayer;
}

namespace nuvlo {

class APIClient;
class WebSocketService;
struct WebSocketEvent;

class TranscriptionHistoryViewModel : public std::enable_shared_from_this<TranscriptionHistoryViewModel> {
public:
    static constexpr std::int64_t listLimit = 50;
    static constexpr runtime::Duration searchDebounce = std::chrono::milliseconds(300);
    static constexpr runtime::Duration progressInterval = std::chrono::milliseconds(250);

    enum class TimeFrame { day, week, month, all };
    // The day count of the list request; none for all time.
    static std::optional<std::int64_t> days(TimeFrame frame);
    // "24 Hours", "7 Days", "30 Days", "All Time".
    static std::string_view label(TimeFrame frame);

    struct PlaybackProgress {
        std::string transcriptionID;
        double positionSeconds = 0;
        double durationSeconds = 0;
        bool operator==(const PlaybackProgress&) const = default;
    };

    struct State {
        std::vector<TranscriptionRecord> transcriptions;
        bool isLoading = false;
        std::optional<std::string> error;
        std::optional<std::string> currentlyPlayingID;
        TimeFrame selectedTimeFrame = TimeFrame::week;
        std::string searchText;
        std::optional<std::string> activeRetranscriptionID;
        std::optional<std::string> retranscriptionProgressMessage;
        std::optional<double> retranscriptionProgressFraction;
        std::vector<TranscriptionModelOption> availableRetranscriptionModels;
        std::string currentGlobalTranscriptionModelId;
    };

    // Subscribes to `socket`'s events and starts loading the re-transcription models.
    static std::shared_ptr<TranscriptionHistoryViewModel> make(APIClient& client, std::shared_ptr<WebSocketService> socket);
    ~TranscriptionHistoryViewModel();
    TranscriptionHistoryViewModel(const TranscriptionHistoryViewModel&) = delete;
    TranscriptionHistoryViewModel& operator=(const TranscriptionHistoryViewModel&) = delete;

    // Sent before every change of the state.
    runtime::EventSubject<> objectWillChange;
    const State& state() const { return state_; }
    void setSelectedTimeFrame(TimeFrame frame);
    void setSearchText(std::string text);

    // Installed by the pane: each position report of the playing audio.
    std::function<void(const PlaybackProgress&)> onPlaybackProgress;

    // The search route while there is a search text, else the list route.
    boost::asio::awaitable<void> loadTranscriptions(std::optional<std::int64_t> days, std::int64_t limit);
    // The list for the current text once it has rested 300 ms.
    void performSearch();
    boost::asio::awaitable<bool> playAudio(TranscriptionRecord record);
    void seekAudio(double seconds);
    void stopAudio();
    boost::asio::awaitable<bool> deleteTranscription(TranscriptionRecord record);
    boost::asio::awaitable<bool> retranscribe(TranscriptionRecord record, std::optional<std::string> modelId);

private:
    TranscriptionHistoryViewModel(APIClient& client, std::shared_ptr<WebSocketService> socket);

    template <class Change> void publish(Change change)
    {
        objectWillChange.send();
        change(state_);
    }

    // Once, from make(): the local models, then the API ones, and the backend's current model.
    static boost::asio::awaitable<void> loadRetranscriptionModels(std::weak_ptr<TranscriptionHistoryViewModel> weak,
                                                                  APIClient* client);
    static boost::asio::awaitable<void> searchAfterPause(std::weak_ptr<TranscriptionHistoryViewModel> weak);
    static boost::asio::awaitable<void> reportProgressWhilePlaying(std::weak_ptr<TranscriptionHistoryViewModel> weak);
    boost::asio::awaitable<TranscriptionHistoryResponse> fetchList(std::optional<std::int64_t> days, std::int64_t limit);
    void handlePlaybackFinished(std::uint64_t generation);
    void publishPlaybackProgress();
    void startPlaybackProgressUpdates();
    void setupWebSocketProgressSubscription();
    void handleProgressEvent(const WebSocketEvent& event);
    void clearRetranscriptionProgress();

    APIClient& client_;
    std::shared_ptr<WebSocketService> socket_;
    State state_;
    std::shared_ptr<platform::audio::AudioPlayer> audioPlayer_;
    // Counts list loads and playback requests; only the newest of each may apply what it fetched.
    std::uint64_t loadGeneration_ = 0;
    std::uint64_t playGeneration_ = 0;
    // A list read waits for the deletions under way and reads again when one begins meanwhile,
    // so a late list never brings back a deleted dictation.
    LoadChangeOrder listOrder_;
    runtime::TaskId playbackProgressTask_ = 0;
    runtime::TaskId searchTask_ = 0;
    std::vector<runtime::Subscription> cancellables_;
    runtime::TaskScope tasks_{"TranscriptionHistoryViewModel"};
};

} // namespace nuvlo
