// The settings window's side of the custom-models pane: the page's requests run against the view
// model (create, update and the endpoint test go to the backend from here), each answered once
// after a reload and a snapshot, the file panel for a local model file, and the download progress
// pushed to the page per model and only when it moved.
#pragma once

#include <cstdint>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/CustomModelsDownloadProgress.h"
#include "Platform/Runtime/Subscription.h"
#include "Settings/Shell/SettingsPaneOf.h"
#include <boost/json/object.hpp>

namespace nuvlo {

class ReactCustomModelsWebView;
class CustomModelsViewModel;
struct ConnectionTestRequest;
struct CustomModelCreateRequest;
struct CustomModelUpdateRequest;

class CustomModelsSettingsPane final : public SettingsPaneOf<CustomModelsSettingsPane> {
public:
    explicit CustomModelsSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    boost::asio::awaitable<void> loadCustomModelsAndSendInit();
    void sendCustomModelsSnapshot() const;
    // "error" with `error`, else "success".
    void answerCustomModelsRequest(const std::string& requestId, const std::optional<std::string>& error) const;
    void handleCustomModelsCreate(const std::string& requestId, const boost::json::object& payload);
    boost::asio::awaitable<void> createCustomModelAndAnswer(std::string requestId, CustomModelCreateRequest request);
    void handleCustomModelsUpdate(const std::string& requestId, const std::string& modelId, const boost::json::object& payload);
    boost::asio::awaitable<void> updateCustomModelAndAnswer(std::string requestId, std::string modelId,
                                                            CustomModelUpdateRequest request);
    // After a create or update: the reloads, the snapshot and the answer.
    boost::asio::awaitable<void> finishCustomModelsChange(std::string requestId, std::exception_ptr failure,
                                                          std::string failureLine, std::string fallback);
    boost::asio::awaitable<void> deleteCustomModelAndAnswer(std::string requestId, std::string modelId, bool deleteFiles,
                                                            bool clearHFCache);
    boost::asio::awaitable<void> downloadCustomModelAndAnswer(std::string requestId, std::string modelId, std::string filename);
    void handleCustomModelsTestConnection(const std::string& requestId, const boost::json::object& payload);
    boost::asio::awaitable<void> testCustomModelConnectionAndAnswer(std::string requestId, ConnectionTestRequest request);
    boost::asio::awaitable<void> probeCustomModelsRepositoryAndAnswer(std::string requestId, std::string url);
    boost::asio::awaitable<void> fetchCustomModelsMetadataAndAnswer(std::string requestId, std::string repoId,
                                                                    std::string filename);
    boost::asio::awaitable<void> fetchCustomModelsLocalMetadataAndAnswer(std::string requestId, std::string filePath);
    void handleCustomModelsPickLocalFile(const std::string& requestId);
    void answerPickedCustomModelFile(const std::string& requestId, const std::string& path);
    void subscribeToCustomModelsDownloadProgress();
    void emitCustomModelsDownloadProgress();

    std::shared_ptr<ReactCustomModelsWebView> customModelsWebView;
    std::shared_ptr<CustomModelsViewModel> customModelsViewModel;
    std::int64_t customModelsLoadGeneration = 0;
    runtime::Subscription customModelsDownloadCancellable;
    std::map<std::string, CustomModelsDownloadProgress> customModelsDownloadProgressSnapshot;
};

} // namespace nuvlo
