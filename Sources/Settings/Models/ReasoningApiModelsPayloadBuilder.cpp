#include "Settings/Models/ReasoningApiModelsPayloadBuilder.h"

#include <boost/json/object.hpp>

namespace nuvlo {

namespace {

boost::json::object apiModelSummary(const APIModelInfo& model)
{
    boost::json::array capabilities;
    for (const auto capability : model.capabilities)
        capabilities.emplace_back(rawValue(capability));
    return {{"id", model.id},
            {"name", model.name},
            {"description", model.description.value_or("")},
            {"capabilities", std::move(capabilities)},
            {"supportsExtendedThinking", model.supportsExtendedThinking},
            {"enabled", model.isEnabled}};
}

} // namespace

boost::json::array ReasoningApiModelsPayloadBuilder::makeProviderSummaries(const std::vector<APIProviderInfo>& providers)
{
    boost::json::array summaries;
    for (const auto& provider : providers) {
        boost::json::array models;
        for (const auto& model : provider.models)
            models.push_back(apiModelSummary(model));
        summaries.push_back(boost::json::object{{"id", provider.id},
                                                {"name", provider.name},
                                                {"enabled", provider.isEnabled},
                                                {"usingOwnApiKey", provider.localUsingOwnApiKey},
                                                {"hasKey", provider.hasKey},
                                                {"models", std::move(models)}});
    }
    return summaries;
}

} // namespace nuvlo
