#include "Settings/ReasoningMemory/ReactMemoriesSettingsWebView.h"

#include <array>
#include <utility>

#include "Platform/JSON/ValueOrNull.h"
#include "Settings/ReasoningMemory/MemoriesSettingsPayloadBuilder.h"

namespace nuvlo {

void ReactMemoriesSettingsWebView::handleIntent(const std::string& type, const Body& body)
{
    const auto requestId = stringValue(body, "requestId");
    if (type == "requestUpdateSettings") {
        const auto fields = MemoriesSettingsPayloadBuilder::settingsFromPayload(body.if_contains("settings"));
        if (requestId && fields)
            return fire(onRequestUpdateSettings, *requestId, *fields);
        return malformed(type);
    }
    const std::array<std::pair<std::string_view, const Request*>, 6> requests{{
        {"requestCollectNow", &onRequestCollectNow},
        {"requestSummarizeNow", &onRequestSummarizeNow},
        {"requestRetryFailedSummaries", &onRequestRetryFailedSummaries},
        {"requestCancelSummarize", &onRequestCancelSummarize},
        {"requestRefreshStats", &onRequestRefreshStats},
        {"requestNarrativeProgress", &onRequestNarrativeProgress},
    }};
    for (const auto& [name, callback] : requests)
        if (name == type && requestId)
            return fire(*callback, *requestId);
    malformed(type);
}

void ReactMemoriesSettingsWebView::sendMemoriesEvent(Body event) const
{
    callJS(eventFunction, {boost::json::value(std::move(event))});
}

void ReactMemoriesSettingsWebView::sendInit(const DerozuSettingsData& settings, const std::optional<DerozuStatsData>& stats,
                                            const std::optional<NarrativeProgressData>& progress,
                                            const std::vector<ActivityCaptureModelInfo>& availableModels) const
{
    sendMemoriesEvent({{"type", "init"},
                       {"protocolVersion", 1},
                       {"settings", MemoriesSettingsPayloadBuilder::settingsPayload(settings)},
                       {"stats", MemoriesSettingsPayloadBuilder::statsPayload(stats)},
                       {"narrativeProgress", MemoriesSettingsPayloadBuilder::narrativeProgressPayload(progress)},
                       {"availableModels", MemoriesSettingsPayloadBuilder::modelsPayload(availableModels)}});
}

void ReactMemoriesSettingsWebView::sendSnapshot(const DerozuSettingsData& settings, const std::optional<DerozuStatsData>& stats,
                                                const std::vector<ActivityCaptureModelInfo>& availableModels) const
{
    sendMemoriesEvent({{"type", "snapshot"},
                       {"settings", MemoriesSettingsPayloadBuilder::settingsPayload(settings)},
                       {"stats", MemoriesSettingsPayloadBuilder::statsPayload(stats)},
                       {"availableModels", MemoriesSettingsPayloadBuilder::modelsPayload(availableModels)}});
}

void ReactMemoriesSettingsWebView::sendProgress(const std::string& requestId, const NarrativeProgressData& progress) const
{
    sendMemoriesEvent({{"type", "progress"},
                       {"requestId", requestId},
                       {"narrativeProgress", MemoriesSettingsPayloadBuilder::narrativeProgressPayload(progress)}});
}

void ReactMemoriesSettingsWebView::sendIntentResult(const std::string& requestId, const std::string& status,
                                                    const std::optional<std::string>& message) const
{
    sendMemoriesEvent({{"type", "intentResult"},
                       {"requestId", requestId},
                       {"status", status},
                       {"message", json::valueOrNull(message)}});
}

void ReactMemoriesSettingsWebView::sendLoadError(const std::string& message) const
{
    sendMemoriesEvent({{"type", "loadError"}, {"message", message}});
}

} // namespace nuvlo
