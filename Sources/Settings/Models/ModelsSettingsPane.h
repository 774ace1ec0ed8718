// The settings window's wiring of the models pane (the reasoning API-models and custom-models
// panes have files of their own). It loads the catalogue, keeps the page current from the
// download view model (one snapshot per burst of changes), forwards each running download's log
// lines, and answers the page's intents.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Settings/Models/ModelDownloadInfo.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactModelsSettingsWebView;
class ModelDownloadViewModel;
class ModelSettingsWriter;

class ModelsSettingsPane final : public SettingsPaneOf<ModelsSettingsPane> {
public:
    ModelsSettingsPane(SettingsPaneHost& host, std::shared_ptr<ModelSettingsWriter> modelSettingsWriter);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    boost::asio::awaitable<void> loadModelsAndSendInit();
    void subscribeToModelsViewModelIfNeeded();
    void reconcileModelsLogStreams();
    static boost::asio::awaitable<void> startModelsLogStream(std::weak_ptr<ModelsSettingsPane> weak,
                                                             ModelDownloadInfo model, std::shared_ptr<runtime::TaskId> task);
    std::optional<ModelDownloadInfo> currentModel(const std::string& id) const;
    // The catalogue's model for an intent; without one the page hears so and none is returned.
    std::optional<ModelDownloadInfo> modelForModelsIntent(const std::string& requestId, const std::string& modelId);
    void handleModelsDownloadRequest(const std::string& requestId, const std::string& modelId);
    void handleModelsCancelRequest(const std::string& requestId, const std::string& modelId);
    void handleModelsDeleteRequest(const std::string& requestId, const std::string& modelId);
    boost::asio::awaitable<void> downloadModelAndAnswer(std::string requestId, ModelDownloadInfo model);
    boost::asio::awaitable<void> cancelDownloadAndAnswer(std::string requestId, ModelDownloadInfo model);
    boost::asio::awaitable<void> confirmAndDeleteModel(std::string requestId, ModelDownloadInfo model);
    boost::asio::awaitable<void> handleModelsVisionFallbackRequest(std::string requestId, bool enabled);
    boost::asio::awaitable<void> handleModelsReasoningFallbackRequest(std::string requestId, bool enabled, std::string modelId);
    void tearDownModelsSettings();

    std::shared_ptr<ReactModelsSettingsWebView> modelsWebView;
    std::shared_ptr<ModelDownloadViewModel> modelsViewModel;
    std::int64_t modelsLoadGeneration = 0;
    runtime::Subscription modelsChangeCancellable;
    std::map<std::string, runtime::TaskId> modelsLogStreamTasks;
};

} // namespace nuvlo
