// The client's owner of the local model catalogue: the entries by family, the downloads it
// follows (progress, the backend's details, one polling task each), the local vision and reasoning
// fallbacks, and the machine's memory. Every change is announced to `subscribe` handlers. The
// download actions turn failures into an error status on the entry; nothing here throws to its
// caller. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/TaskScope.h"
#include "Platform/SystemLog.h"
#include "Services/Settings/LoadChangeOrder.h"
#include "Settings/Models/ModelDownloadInfo.h"

namespace nuvlo {

class APIClient;
class ModelSettingsWriter;

class ModelDownloadViewModel : public std::enable_shared_from_this<ModelDownloadViewModel> {
public:
    using Groups = std::map<std::string, std::vector<ModelDownloadInfo>>;
    // (isDownloaded, size in bytes), as a status check gives it.
    using StatusCheck = std::pair<bool, std::int64_t>;

    // The fixed model of the local vision fallback.
    static constexpr std::string_view localVisionFallbackModel = "Qwen-qwen3vl-8b-instruct-q4km";

    // Model-settings writes go through `writer`, the one shared with the other writers.
    static std::shared_ptr<ModelDownloadViewModel> make(APIClient& client, std::shared_ptr<ModelSettingsWriter> writer);
    ~ModelDownloadViewModel();

    bool isLoaded() const { return isLoaded_; }
    const Groups& modelGroups() const { return modelGroups_; }
    // The failure of the last catalogue load; none after a good one.
    const std::optional<std::string>& loadError() const { return loadError_; }
    const std::set<std::string>& activeDownloads() const { return activeDownloads_; }
    const std::map<std::string, double>& downloadProgress() const { return downloadProgress_; }
    const std::map<std::string, boost::json::object>& downloadProgressMetadata() const { return downloadProgressMetadata_; }
    bool localVisionFallbackEnabled() const { return localVisionFallbackEnabled_; }
    const std::string& localVisionModelId() const { return localVisionModelId_; }
    bool reasoningFallbackEnabled() const { return reasoningFallbackEnabled_; }
    const std::string& reasoningFallbackModelId() const { return reasoningFallbackModelId_; }
    std::optional<std::int64_t> deviceMemoryGB() const { return deviceMemoryGB_; }
    // The fixed vision model is in the catalogue and installed.
    bool isLocalVisionFallbackModelInstalled() const;
    // Whether a polling task follows `modelId`.
    bool isPolling(const std::string& modelId) const { return progressTimers_.contains(modelId); }

    // Called after each change of the published state.
    [[nodiscard]] runtime::Subscription subscribe(std::function<void()> handler) { return changes_.subscribe(std::move(handler)); }

    // Loading.
    boost::asio::awaitable<void> loadModels();
    boost::asio::awaitable<StatusCheck> checkModelStatus(ModelDownloadInfo model);
    boost::asio::awaitable<std::int64_t> getModelSize(ModelDownloadInfo model);
    // The first entry named `model` in `group` becomes installed (empty path) or downloadable,
    // with the checked size; nothing without the group, the entry or a status.
    void updateModelStatus(const std::string& group, const std::string& model, const std::optional<StatusCheck>& status);
    // Read once no fallback change is under way.
    boost::asio::awaitable<boost::json::object> fetchModelSettingsDictionary();
    boost::asio::awaitable<void> loadLocalVisionFallbackSettings();
    boost::asio::awaitable<void> loadReasoningFallbackSettings();
    boost::asio::awaitable<void> loadDeviceMemory();
    // Written through the settings writer; after a failure the values are read again.
    boost::asio::awaitable<void> updateLocalVisionFallback(bool enabled);
    boost::asio::awaitable<void> updateReasoningFallback(bool enabled, std::string modelId);

    // Actions.
    // Returns once the request is under way (or at once when the backend is not available).
    boost::asio::awaitable<void> downloadModel(ModelDownloadInfo model);
    // The failure's description when the backend did not acknowledge the cancel: the download
    // then stays followed as it was. None once it is cancelled and the entry downloadable.
    boost::asio::awaitable<std::optional<std::string>> cancelDownload(ModelDownloadInfo model);
    boost::asio::awaitable<void> deleteModel(ModelDownloadInfo model);

    // Polling.
    // Starts (or restarts) the model's polling task; its progress shows 0 until the first answer.
    void startPollingProgress(const ModelDownloadInfo& model);
    // Follows again the downloads the backend still runs for entries that are not installed.
    boost::asio::awaitable<void> restoreActiveDownloadsFromBackend();
    // Stops every polling task and forgets the downloads; the backend's downloads go on.
    void cleanup();
    // The details kept of a progress answer, with `status` as its status.
    static boost::json::object progressMetadata(const boost::json::object& answer, const std::string& status);

private:
    ModelDownloadViewModel(APIClient& client, std::shared_ptr<ModelSettingsWriter> writer);

    void announce() const { changes_.send(); }
    // The first entry with `id` over all groups (map order, then list order).
    ModelDownloadInfo* findEntry(const std::string& id);
    void setStatusEverywhere(const std::string& id, const ModelDownloadStatus& status);
    void forgetDownload(const std::string& id);
    void updateModelDownloadState(bool isDownloading, const std::string& id);
    void updateModelError(const std::string& name, const std::string& message);
    boost::asio::awaitable<void> updateFallback(boost::json::object changes, std::string_view failureLine, bool vision);

    static boost::asio::awaitable<void> requestDownload(std::weak_ptr<ModelDownloadViewModel> weak, ModelDownloadInfo model);
    // `self` holds the task's own id once it is registered.
    static boost::asio::awaitable<void> pollProgress(std::weak_ptr<ModelDownloadViewModel> weak, ModelDownloadInfo model,
                                                     std::shared_ptr<runtime::TaskId> self);
    // One answer of the polling loop of `task`; false once the polling ends. A poll that ends
    // hands over to itself when the reload of its ending step finds the download running again.
    boost::asio::awaitable<bool> handleProgressAnswer(const ModelDownloadInfo& model, const boost::json::object& answer,
                                                      runtime::TaskId task);
    boost::asio::awaitable<void> handleProgressUpdateUI(const std::string& id, double progress, runtime::TaskId task);
    void updateModelProgressEfficient(const std::string& id, double progress);
    // The downloading entry a progress report for `id` is written to, or none.
    ModelDownloadInfo* downloadingEntryFor(const std::string& id);
    boost::asio::awaitable<void> handlePostLoopCleanupUI(const std::string& id, runtime::TaskId task);
    // Whether `id` is followed beyond the plain end of the poll `ending`: by a newer poll, or by
    // that poll itself once a restore during its ending step found the download running.
    bool isFollowedBeyond(const std::string& id, runtime::TaskId ending) const;
    std::optional<ModelDownloadInfo> markModelAsDownloading(const std::string& id, double progress);

    APIClient& api_;
    std::shared_ptr<ModelSettingsWriter> writer_;
    platform::SystemLogger logger_;
    runtime::EventSubject<> changes_;

    bool isLoaded_ = false;
    Groups modelGroups_;
    std::optional<std::string> loadError_;
    std::set<std::string> activeDownloads_;
    std::map<std::string, double> downloadProgress_;
    std::map<std::string, boost::json::object> downloadProgressMetadata_;
    bool localVisionFallbackEnabled_ = false;
    std::string localVisionModelId_{localVisionFallbackModel};
    bool reasoningFallbackEnabled_ = true;
    std::string reasoningFallbackModelId_;
    std::optional<std::int64_t> deviceMemoryGB_;
    // The fallbacks' reads wait for their changes under way, and read again when one begins
    // meanwhile: a late load never undoes a switch that landed. The client's one order of the
    // model settings, which the reasoning and transcription panes' loads and changes take too.
    LoadChangeOrder& settingsOrder_;

    struct ProgressPoll {
        runtime::TaskId task;
        // Set by a restore that finds the download running while the poll is registered.
        bool followedAgain = false;
    };
    std::map<std::string, ProgressPoll> progressTimers_;
    const std::set<std::string> activeBackendDownloadStatuses_{"queued", "downloading"};
    runtime::TaskScope tasks_{"ModelDownloadViewModel"};
};

} // namespace nuvlo
