// One stored analysis of a meeting, identified by `filename`.
#pragma once

#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AnalysisMetadataEntry {
    std::string timestamp;
    std::string filename;
    std::vector<std::string> modes;
    std::string modelUsed;

    static constexpr auto fields()
    {
        using T = AnalysisMetadataEntry;
        return json::fields(json::required("timestamp", &T::timestamp),
                            json::required("filename", &T::filename),
                            json::required("modes", &T::modes),
                            json::required("model_used", &T::modelUsed));
    }
};

} // namespace nuvlo
