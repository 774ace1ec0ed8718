// One stored analysis of the selected meeting as the meeting pages list it.
#pragma once

#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct AnalysisMetadataEntryDTO {
    std::string timestamp;
    std::string filename;
    std::vector<std::string> modes;
    std::string modelUsed;
    std::string formattedDate;
    std::string modesDisplay;
    std::string shortModelName;

    bool operator==(const AnalysisMetadataEntryDTO&) const = default;

    static constexpr auto fields()
    {
        using T = AnalysisMetadataEntryDTO;
        return json::fields(json::required("timestamp", &T::timestamp), json::required("filename", &T::filename),
                            json::required("modes", &T::modes), json::required("modelUsed", &T::modelUsed),
                            json::required("formattedDate", &T::formattedDate),
                            json::required("modesDisplay", &T::modesDisplay),
                            json::required("shortModelName", &T::shortModelName));
    }
};

} // namespace nuvlo::meeting
