// The settings window's side of the memories pane: it keeps the memory settings and the offered
// models it loaded, stores the page's settings, starts and stops the passes and reports counts
// and progress. Stores of the settings take turns, each built on what the one before stored.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/ActivityCaptureModelInfo.h"
#include "Models/DerozuSettingsData.h"
#include "Models/DerozuStatsData.h"
#include "Services/Settings/SerialQueue.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactMemoriesSettingsWebView;

class MemoriesSettingsPane final : public SettingsPaneOf<MemoriesSettingsPane> {
public:
    explicit MemoriesSettingsPane(SettingsPaneHost& host);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    enum class MemoriesPass { collect, summarize, retry };
    boost::asio::awaitable<void> loadMemoriesAndSendInit();
    boost::asio::awaitable<void> updateMemoriesSettings(std::string requestId, DerozuSettingsData fields);
    boost::asio::awaitable<void> runMemoriesPass(std::string requestId, MemoriesPass pass);
    boost::asio::awaitable<void> cancelMemoriesSummarize(std::string requestId);
    boost::asio::awaitable<void> refreshMemoriesStats(std::string requestId);
    boost::asio::awaitable<void> sendMemoriesProgress(std::string requestId);
    boost::asio::awaitable<std::optional<DerozuStatsData>> fetchMemoriesStats();
    // The bridge when the settings are loaded; otherwise the request is refused (or, without a bridge, dropped).
    std::shared_ptr<ReactMemoriesSettingsWebView> memoriesBridgeWithSettings(const std::string& requestId);
    bool isValidMemoriesModel(const std::string& modelId) const;
    // Stores `settings`, or the cache as it is at this store's turn; the stored settings, or none on failure.
    boost::asio::awaitable<std::optional<DerozuSettingsData>> storeMemoriesSettings(std::optional<DerozuSettingsData> settings);
    boost::asio::awaitable<std::vector<ActivityCaptureModelInfo>> loadMemoriesReasoningModelOptions();

    std::shared_ptr<ReactMemoriesSettingsWebView> memoriesWebView;
    std::optional<DerozuSettingsData> memoriesSettingsCache;
    std::vector<ActivityCaptureModelInfo> availableMemoriesModelsCache;
    std::int64_t memoriesLoadGeneration = 0;
    SerialQueue memoriesSettingsWrites;
};

} // namespace nuvlo
