// The reasoning API-models pane's provider objects: the window's own key-source choice, never a
// key, and of each model only what the page shows.
#pragma once

#include <vector>

#include <boost/json/array.hpp>

#include "Settings/Models/APIProviderInfo.h"

namespace nuvlo {

struct ReasoningApiModelsPayloadBuilder {
    static boost::json::array makeProviderSummaries(const std::vector<APIProviderInfo>& providers);
};

} // namespace nuvlo
