// The custom-models pane's bridge on the settings web view: the page's requests, their shape
// checked and handed to callbacks (create, update and test pass the whole body on, which the
// pane reads itself), and the pane's events. No key is ever part of an event.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "Models/GGUFMetadataResponse.h"
#include "Models/HFProbeResponse.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class CustomModelsViewModel;

class ReactCustomModelsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloCustomModelsBridge";

    using BodyIntent = std::function<void(const std::string& requestId, const Body& payload)>;
    BodyIntent onRequestCreateModel;
    std::function<void(const std::string& requestId, const std::string& modelId, const Body& payload)> onRequestUpdateModel;
    std::function<void(const std::string& requestId, const std::string& modelId, bool deleteFiles, bool clearHFCache)>
        onRequestDeleteModel;
    std::function<void(const std::string& requestId, const std::string& modelId, const std::string& filename)>
        onRequestDownloadModel;
    BodyIntent onRequestTestConnection;
    std::function<void(const std::string& requestId, const std::string& url)> onRequestProbeHFRepo;
    std::function<void(const std::string& requestId, const std::string& repoId, const std::string& filename)>
        onRequestFetchGGUFMetadata;
    std::function<void(const std::string& requestId, const std::string& filePath)> onRequestFetchLocalGGUFMetadata;
    std::function<void(const std::string& requestId)> onRequestPickLocalFile;

    // {"isLoading", "models"}: the shared part of "init" and "snapshot".
    static Body statePayload(const CustomModelsViewModel& viewModel);
    void sendInit(const CustomModelsViewModel& viewModel) const;
    void sendSnapshot(const CustomModelsViewModel& viewModel) const;
    void sendHFProbeResult(const std::string& requestId, const HFProbeResponse& response) const;
    // An absent response is "success" false with every value null.
    void sendGGUFMetadataResult(const std::string& requestId, const std::optional<GGUFMetadataResponse>& response) const;
    void sendLocalFilePicked(const std::string& requestId, const std::string& path) const;
    void sendLocalFilePickError(const std::string& requestId, const std::string& message) const;
    void sendConnectionTestResult(const std::string& requestId, bool success, const std::string& message) const;
    void sendDownloadProgress(const std::string& modelId, double progress, const std::string& status) const;

private:
    friend class SettingsPaneBridge;
    explicit ReactCustomModelsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
};

} // namespace nuvlo
