// The memories pane's bridge on the settings web view: the memory card settings, collection and
// summary passes, their counts and the summary progress. Its events go to the page object without
// a test that it exists, and every intent result carries "message", null when there is none.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Models/ActivityCaptureModelInfo.h"
#include "Models/DerozuSettingsData.h"
#include "Models/DerozuStatsData.h"
#include "Models/NarrativeProgressData.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

class ReactMemoriesSettingsWebView final : public SettingsPaneBridge {
public:
    static constexpr std::string_view handler = "nuvloMemoriesSettingsBridge";
    static constexpr std::string_view eventFunction = "window.nuvloMemoriesSettings.onEvent";

    using Request = std::function<void(const std::string& requestId)>;

    // The page's whole settings object, every key present with its kind.
    std::function<void(const std::string& requestId, const DerozuSettingsData& fields)> onRequestUpdateSettings;
    Request onRequestCollectNow;
    Request onRequestSummarizeNow;
    Request onRequestRetryFailedSummaries;
    Request onRequestCancelSummarize;
    Request onRequestRefreshStats;
    Request onRequestNarrativeProgress;

    void sendInit(const DerozuSettingsData& settings, const std::optional<DerozuStatsData>& stats,
                  const std::optional<NarrativeProgressData>& progress,
                  const std::vector<ActivityCaptureModelInfo>& availableModels) const;
    void sendSnapshot(const DerozuSettingsData& settings, const std::optional<DerozuStatsData>& stats,
                      const std::vector<ActivityCaptureModelInfo>& availableModels) const;
    void sendProgress(const std::string& requestId, const NarrativeProgressData& progress) const;
    void sendIntentResult(const std::string& requestId, const std::string& status,
                          const std::optional<std::string>& message = std::nullopt) const;
    void sendLoadError(const std::string& message) const;

private:
    friend class SettingsPaneBridge;
    explicit ReactMemoriesSettingsWebView(std::shared_ptr<platform::WebView> webView)
        : SettingsPaneBridge(std::move(webView), std::string(handler))
    {
    }

    void handleIntent(const std::string& type, const Body& body) override;
    void sendMemoriesEvent(Body event) const;
};

} // namespace nuvlo
