// The models pane's bridge on the settings web view: the download, cancel and delete intents for
// one model, the two fallback switches, and the state events built from the download view model.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ModelDownloadViewModel;

class ReactModelsSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloModelsSettingsBridge";

    using ModelIntent = std::function<void(const std::string& requestId, const std::string& modelId)>;
    ModelIntent onRequestDownloadModel;
    ModelIntent onRequestCancelDownload;
    ModelIntent onRequestDeleteModel;
    std::function<void(const std::string& requestId, bool enabled)> onRequestUpdateVisionFallback;
    std::function<void(const std::string& requestId, bool enabled, const std::string& modelId)> onRequestUpdateReasoningFallback;

    // The pane's state: {"isLoadingModels", the fallbacks, "reasoningGroups", "transcriptionGroups",
    // "deviceMemoryGB" when known and at least 1}.
    static Body statePayload(const ModelDownloadViewModel& viewModel);
    void sendInit(const ModelDownloadViewModel& viewModel) const;
    void sendSnapshot(const ModelDownloadViewModel& viewModel) const;
    // {"type": "downloadLogLine", "modelId", "message"}.
    void sendDownloadLogLine(const std::string& modelId, const std::string& message) const;

private:
    friend class SettingsPaneBridge;
    explicit ReactModelsSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
