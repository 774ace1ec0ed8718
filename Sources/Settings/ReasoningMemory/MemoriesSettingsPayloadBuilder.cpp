#include "Settings/ReasoningMemory/MemoriesSettingsPayloadBuilder.h"

#include <exception>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/KeyConversion.h"
#include "Platform/JSON/ValueOrNull.h"

namespace nuvlo {

boost::json::object MemoriesSettingsPayloadBuilder::settingsPayload(const DerozuSettingsData& settings)
{
    auto encoded = json::encode(settings);
    boost::json::object payload;
    for (auto& [key, value] : encoded.as_object())
        payload[json::convertFromSnakeCase(key)] = std::move(value);
    return payload;
}

std::optional<DerozuSettingsData> MemoriesSettingsPayloadBuilder::settingsFromPayload(const boost::json::value* payload)
{
    const auto* object = payload ? payload->if_object() : nullptr;
    if (!object)
        return std::nullopt;
    // The record's own keys are the snake_case forms of the page's; a page key with an underscore is none of them.
    boost::json::object stored;
    for (const auto& [key, value] : *object)
        if (key.find('_') == boost::json::string_view::npos)
            stored[json::convertToSnakeCase(key)] = value;
    try {
        return json::decode<DerozuSettingsData>(stored);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

boost::json::value MemoriesSettingsPayloadBuilder::statsPayload(const std::optional<DerozuStatsData>& stats)
{
    if (!stats)
        return nullptr;
    boost::json::array bySource;
    for (const auto& source : stats->bySource)
        bySource.push_back(
            {{"kind", source.kind}, {"collected", source.collected}, {"awaitingCollection", source.awaitingCollection}});
    return {{"collected", stats->collected},
            {"summarized", stats->summarized},
            {"awaitingSummary", stats->awaitingSummary},
            {"awaitingRetry", stats->awaitingRetry},
            {"failed", stats->failed},
            {"awaitingCollection", stats->awaitingCollection},
            {"bySource", std::move(bySource)}};
}

boost::json::value MemoriesSettingsPayloadBuilder::narrativeProgressPayload(const std::optional<NarrativeProgressData>& progress)
{
    if (!progress)
        return nullptr;
    return {{"active", progress->active},
            {"total", progress->total},
            {"processed", progress->processed},
            {"finalized", progress->finalized},
            {"stillOpen", progress->stillOpen},
            {"failed", progress->failed},
            {"remaining", progress->remaining},
            {"etaSeconds", json::valueOrNull(progress->etaSeconds)},
            {"lastError", json::valueOrNull(progress->lastError)},
            {"canceling", json::valueOrNull(progress->canceling)},
            {"analysisConcurrency", json::valueOrNull(progress->analysisConcurrency)},
            {"processingStrategy", json::valueOrNull(progress->processingStrategy)}};
}

boost::json::array MemoriesSettingsPayloadBuilder::modelsPayload(const std::vector<ActivityCaptureModelInfo>& models)
{
    boost::json::array entries;
    for (const auto& model : models)
        entries.push_back({{"id", model.id}, {"displayName", model.displayName}, {"isLocal", model.isLocal}});
    return entries;
}

} // namespace nuvlo
