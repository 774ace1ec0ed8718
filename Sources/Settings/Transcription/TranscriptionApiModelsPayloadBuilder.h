// The cloud transcription models the pane offers, in a fixed order, each shown enabled when the
// backend lists it.
#pragma once

#include <array>
#include <string_view>
#include <vector>

#include <boost/json/array.hpp>

#include "Models/TranscriptionAPIModelInfo.h"

namespace nuvlo {

struct TranscriptionApiModelsPayloadBuilder {
    struct CatalogEntry {
        std::string_view id;
        std::string_view displayName;
        std::string_view description;
    };

    static const std::array<CatalogEntry, 3> catalog;

    // One row per catalogue entry, in catalogue order: "id", "displayName", "description", "enabled".
    static boost::json::array makeModelSummaries(const std::vector<TranscriptionAPIModelInfo>& enabledModels);
};

} // namespace nuvlo
