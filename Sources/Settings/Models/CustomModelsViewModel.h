// The client's list of custom models and the operations the pane does not send itself: loading,
// deleting, looking into a Hugging Face repository, reading GGUF headers, and a model file's
// download with its progress polled every 0.5 s while the download request is open. Every change
// of the published state is announced to `subscribe` handlers. Only the probe throws to its
// caller; other failures end in `lastError` or an absent result. Main thread only.
#pragma once

#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/CustomModelConfig.h"
#include "Models/GGUFMetadataResponse.h"
#include "Models/HFProbeResponse.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Settings/LoadChangeOrder.h"

namespace nuvlo {

class APIClient;

class CustomModelsViewModel : public std::enable_shared_from_this<CustomModelsViewModel> {
public:
    static std::shared_ptr<CustomModelsViewModel> make(APIClient& client);

    // Endpoint models first, then the backend's own GGUF models; each group by name, caseless.
    const std::vector<CustomModelConfig>& customModels() const { return customModels_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<std::string>& lastError() const { return lastError_; }
    void setLastError(std::optional<std::string> error);
    const std::map<std::string, double>& downloadProgressMap() const { return downloadProgressMap_; }
    const std::map<std::string, std::string>& downloadStatus() const { return downloadStatus_; }
    const std::optional<std::string>& currentDownloadModelId() const { return currentDownloadModelId_; }
    // `line` and the failure's (redacted) text to the log, as this pane's failures go there.
    static void logFailure(std::string_view line, const std::exception_ptr& failure);

    [[nodiscard]] runtime::Subscription subscribe(std::function<void()> handler) { return changes_.subscribe(std::move(handler)); }

    // Held by the pane from before a create or update request until its answer (not over the
    // reloads after it): loads read after the changes under way, and again when one begins meanwhile.
    [[nodiscard]] LoadChangeOrder::Change beginChange() { return order_.beginChange(); }
    boost::asio::awaitable<void> loadModels();
    boost::asio::awaitable<void> deleteModel(std::string modelId, bool deleteFiles, bool clearHFCache);
    // The backend's answer unchanged; a failed request throws.
    boost::asio::awaitable<HFProbeResponse> probeHFRepo(std::string url);
    boost::asio::awaitable<std::optional<GGUFMetadataResponse>> fetchGGUFMetadata(std::string repoId, std::string filename);
    boost::asio::awaitable<std::optional<GGUFMetadataResponse>> fetchLocalGGUFMetadata(std::string filePath);
    // True when the backend reports the file downloaded. After a failed request the polling goes
    // on until the backend reports a final status.
    boost::asio::awaitable<bool> downloadModel(std::string modelId, std::string filename);

private:
    explicit CustomModelsViewModel(APIClient& client);

    void announce() const { changes_.send(); }
    void endDownload(const std::string& modelId);
    static boost::asio::awaitable<void> pollDownloadProgress(std::weak_ptr<CustomModelsViewModel> weak, std::string modelId);

    APIClient& client_;
    runtime::EventSubject<> changes_;
    std::vector<CustomModelConfig> customModels_;
    bool isLoading_ = false;
    std::optional<std::string> lastError_;
    std::map<std::string, double> downloadProgressMap_;
    std::map<std::string, std::string> downloadStatus_;
    std::optional<std::string> currentDownloadModelId_;
    LoadChangeOrder order_;
    runtime::TaskScope tasks_{"CustomModelsViewModel"};
};

} // namespace nuvlo
