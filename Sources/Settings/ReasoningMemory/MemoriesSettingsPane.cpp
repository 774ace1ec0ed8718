#include "Settings/ReasoningMemory/MemoriesSettingsPane.h"

#include <algorithm>

#include "Platform/Runtime/ValueOrNone.h"
#include "Services/APIClient/APIClient.h"
#include "Services/MemoryCards/MemoryCardsAPI.h"
#include "Settings/ReasoningMemory/MemoryModelOptions.h"
#include "Settings/ReasoningMemory/ReactMemoriesSettingsWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

constexpr const char* memoriesNotLoaded = "Memories settings have not finished loading.";

struct MemoriesPassTexts {
    const char* failure;
    const char* defaultMessage;
};

} // namespace

MemoriesSettingsPane::MemoriesSettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
{
}

void MemoriesSettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    memoriesWebView = SettingsPaneBridge::make<ReactMemoriesSettingsWebView>(webView);
    const auto& bridge = memoriesWebView;
    using Self = MemoriesSettingsPane;
    using Id = const std::string&;
    bridge->onReady = weakly([](Self& self) { self.startTask("memories load", self.loadMemoriesAndSendInit()); });
    bridge->onRequestUpdateSettings = weakly([](Self& self, Id requestId, const DerozuSettingsData& fields) {
        self.startTask("memories update", self.updateMemoriesSettings(requestId, fields));
    });
    bridge->onRequestCollectNow = weakly([](Self& self, Id requestId) {
        self.startTask("memories collect", self.runMemoriesPass(requestId, MemoriesPass::collect));
    });
    bridge->onRequestSummarizeNow = weakly([](Self& self, Id requestId) {
        self.startTask("memories summarize", self.runMemoriesPass(requestId, MemoriesPass::summarize));
    });
    bridge->onRequestRetryFailedSummaries = weakly([](Self& self, Id requestId) {
        self.startTask("memories retry", self.runMemoriesPass(requestId, MemoriesPass::retry));
    });
    bridge->onRequestCancelSummarize = weakly([](Self& self, Id requestId) {
        self.startTask("memories stop", self.cancelMemoriesSummarize(requestId));
    });
    bridge->onRequestRefreshStats = weakly([](Self& self, Id requestId) {
        self.startTask("memories counts", self.refreshMemoriesStats(requestId));
    });
    bridge->onRequestNarrativeProgress = weakly([](Self& self, Id requestId) {
        self.startTask("memories progress", self.sendMemoriesProgress(requestId));
    });
}

void MemoriesSettingsPane::detach()
{
    detachBridge(memoriesWebView);
    memoriesSettingsCache.reset();
}

boost::asio::awaitable<void> MemoriesSettingsPane::loadMemoriesAndSendInit()
{
    const auto generation = ++memoriesLoadGeneration;
    const auto bridge = memoriesWebView;
    if (!bridge)
        co_return;
    auto read = getDerozuSettings(client_);
    const auto settings = co_await runtime::valueOrNone(std::move(read));
    if (!settings) {
        if (generation == memoriesLoadGeneration)
            bridge->sendLoadError("Failed to load Memories settings.");
        co_return;
    }
    if (availableMemoriesModelsCache.empty())
        availableMemoriesModelsCache = co_await loadMemoriesReasoningModelOptions();
    const auto stats = co_await fetchMemoriesStats();
    auto progressRead = getNarrativeProgress(client_);
    const auto progress = co_await runtime::valueOrNone(std::move(progressRead));
    if (generation != memoriesLoadGeneration)
        co_return;
    memoriesSettingsCache = settings;
    bridge->sendInit(*settings, stats, progress, availableMemoriesModelsCache);
}

boost::asio::awaitable<std::optional<DerozuStatsData>> MemoriesSettingsPane::fetchMemoriesStats()
{
    auto read = getDerozuStats(client_);
    co_return co_await runtime::valueOrNone(std::move(read));
}

std::shared_ptr<ReactMemoriesSettingsWebView> MemoriesSettingsPane::memoriesBridgeWithSettings(const std::string& requestId)
{
    const auto bridge = memoriesWebView;
    if (!bridge)
        return nullptr;
    if (!memoriesSettingsCache) {
        bridge->sendIntentResult(requestId, "error", memoriesNotLoaded);
        return nullptr;
    }
    // Only now, so a refused request leaves a load under way to answer.
    ++memoriesLoadGeneration;
    return bridge;
}

bool MemoriesSettingsPane::isValidMemoriesModel(const std::string& modelId) const
{
    return modelId.empty() ||
           std::ranges::any_of(availableMemoriesModelsCache, [&](const auto& model) { return model.id == modelId; });
}

boost::asio::awaitable<std::optional<DerozuSettingsData>> MemoriesSettingsPane::storeMemoriesSettings(
    std::optional<DerozuSettingsData> settings)
{
    // The summary pass stores the cache as it is at its turn, so it never writes back what an update just replaced.
    auto turn = co_await memoriesSettingsWrites.wait();
    if (!settings)
        settings = memoriesSettingsCache;
    if (!settings)
        co_return std::nullopt;
    auto write = updateDerozuSettings(client_, *settings);
    auto stored = co_await runtime::valueOrNone(std::move(write));
    if (stored)
        memoriesSettingsCache = stored;
    co_return stored;
}

boost::asio::awaitable<void> MemoriesSettingsPane::updateMemoriesSettings(std::string requestId, DerozuSettingsData fields)
{
    const auto bridge = memoriesBridgeWithSettings(requestId);
    if (!bridge)
        co_return;
    if (!isValidMemoriesModel(fields.narrativeModel)) {
        bridge->sendIntentResult(requestId, "error", "The selected evaluator model is unavailable.");
        co_return;
    }
    std::optional<DerozuSettingsData> wanted = std::move(fields);
    const auto stored = co_await storeMemoriesSettings(wanted);
    if (!stored) {
        bridge->sendIntentResult(requestId, "error", "Error: failed to save Memories settings");
        co_return;
    }
    const auto stats = co_await fetchMemoriesStats();
    bridge->sendSnapshot(*stored, stats, availableMemoriesModelsCache);
    bridge->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<void> MemoriesSettingsPane::runMemoriesPass(std::string requestId, MemoriesPass pass)
{
    const auto bridge = memoriesBridgeWithSettings(requestId);
    if (!bridge)
        co_return;
    const auto texts = pass == MemoriesPass::collect ? MemoriesPassTexts{"Error: failed to collect now", "Collection pass completed."}
                       : pass == MemoriesPass::summarize
                           ? MemoriesPassTexts{"Error: failed to generate summaries", "Summaries started."}
                           : MemoriesPassTexts{"Error: failed to retry summaries",
                                               "Unfinished entries reset. Start summarization when ready."};
    auto settings = *memoriesSettingsCache;
    if (pass == MemoriesPass::summarize) {
        const std::optional<DerozuSettingsData> atItsTurn;
        const auto stored = co_await storeMemoriesSettings(atItsTurn);
        if (!stored) {
            bridge->sendIntentResult(requestId, "error", texts.failure);
            co_return;
        }
        settings = *stored;
    }
    auto start = pass == MemoriesPass::collect     ? runDerozuCardingNow(client_)
                 : pass == MemoriesPass::summarize ? runDerozuNarrativeNow(client_)
                                                   : retryFailedDerozuNarratives(client_);
    const auto message = co_await runtime::valueOrNone(std::move(start));
    if (!message) {
        bridge->sendIntentResult(requestId, "error", texts.failure);
        co_return;
    }
    const auto stats = co_await fetchMemoriesStats();
    bridge->sendSnapshot(settings, stats, availableMemoriesModelsCache);
    bridge->sendIntentResult(requestId, "success", message->value_or(texts.defaultMessage));
}

boost::asio::awaitable<void> MemoriesSettingsPane::cancelMemoriesSummarize(std::string requestId)
{
    const auto bridge = memoriesWebView;
    if (!bridge)
        co_return;
    auto stop = cancelDerozuNarrative(client_);
    const auto message = co_await runtime::valueOrNone(std::move(stop));
    if (!message)
        bridge->sendIntentResult(requestId, "error", "Error: failed to stop summaries");
    else
        bridge->sendIntentResult(requestId, "success", message->value_or("Stopping summaries after items in progress."));
}

boost::asio::awaitable<void> MemoriesSettingsPane::refreshMemoriesStats(std::string requestId)
{
    const auto bridge = memoriesBridgeWithSettings(requestId);
    if (!bridge)
        co_return;
    const auto settings = *memoriesSettingsCache;
    const auto stats = co_await fetchMemoriesStats();
    if (!stats) {
        bridge->sendIntentResult(requestId, "error", "Failed to refresh counts.");
        co_return;
    }
    bridge->sendSnapshot(settings, stats, availableMemoriesModelsCache);
    bridge->sendIntentResult(requestId, "success");
}

boost::asio::awaitable<void> MemoriesSettingsPane::sendMemoriesProgress(std::string requestId)
{
    const auto bridge = memoriesWebView;
    if (!bridge)
        co_return;
    auto read = getNarrativeProgress(client_);
    if (const auto progress = co_await runtime::valueOrNone(std::move(read)))
        bridge->sendProgress(requestId, *progress);
}

boost::asio::awaitable<std::vector<ActivityCaptureModelInfo>> MemoriesSettingsPane::loadMemoriesReasoningModelOptions()
{
    auto models = co_await loadMemoryModelOptions(client_);
    co_return modelChoicesLocalFirst(std::move(models));
}

} // namespace nuvlo
