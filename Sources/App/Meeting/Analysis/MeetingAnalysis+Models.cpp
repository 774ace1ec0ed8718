// The reasoning models a meeting may be analysed with, local and cloud, and the default one from
// the user's reasoning-model setting. A failed load changes nothing.
#include "App/Meeting/Analysis/MeetingAnalysis.h"
#include "App/Meeting/Analysis/MeetingAnalysisSession.h"
#include "App/Meeting/Analysis/MeetingAnalysisValues.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/ModelCatalogue.h"

namespace nuvlo::meeting {

namespace {

// By id, then by display name, cloud models winning over local ones; then the kind in use.
std::optional<std::string> defaultAnalysisModel(const std::string& wanted, bool useApiModels,
                                                const std::vector<ReasoningModelInfoVM>& local,
                                                const std::vector<ReasoningModelInfoVM>& api)
{
    const auto find = [&](auto matches) -> std::optional<std::string> {
        for (const auto* models : {&api, &local})
            for (const auto& model : *models)
                if (matches(model))
                    return model.id;
        return std::nullopt;
    };
    if (auto byId = find([&](const ReasoningModelInfoVM& model) { return model.id == wanted; }))
        return byId;
    if (auto byName = find([&](const ReasoningModelInfoVM& model) { return model.displayName == wanted; }))
        return byName;
    if (useApiModels && !api.empty())
        return api.front().id;
    if (!local.empty())
        return local.front().id;
    return std::nullopt;
}

} // namespace

boost::asio::awaitable<void> MeetingAnalysis::loadAnalysisModels()
{
    values_.isLoadingAnalysisModels.set(true);
    std::optional<ModelServiceSettings> settings;
    std::vector<ReasoningModelInfoVM> local;
    std::vector<ReasoningModelInfoVM> api;
    try {
        auto settingsAnswer = session_.client().get("/settings/models");
        settings = ModelCatalogue::settingsFromAnswer(co_await std::move(settingsAnswer));
        auto installed = session_.client().get("/models/installed");
        local = ModelCatalogue::installedReasoningModels(co_await std::move(installed));
        ModelCatalogue::sortByName(local);
        auto cloud = session_.client().get("/settings/api_models/reasoning");
        api = ModelCatalogue::apiReasoningModels(co_await std::move(cloud));
    } catch (const std::exception&) {
        settings.reset();
    }
    if (settings) {
        values_.selectedAnalysisModelId.set(defaultAnalysisModel(settings->reasoningModel, settings->useApiModels, local, api));
        values_.localAnalysisModels.set(std::move(local));
        values_.apiAnalysisModels.set(std::move(api));
        values_.useApiModelsForAnalysis.set(settings->useApiModels);
    }
    values_.isLoadingAnalysisModels.set(false);
}

} // namespace nuvlo::meeting
