#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

// The backend's diagnostics bundle; decoded with snake-case key conversion.
struct ProblemReportResult {
    std::string bundlePath;
    std::string issueUrl;
    bool logExcerptAvailable = false;

    static constexpr auto fields()
    {
        return json::fields(json::required("bundlePath", &ProblemReportResult::bundlePath),
                            json::required("issueUrl", &ProblemReportResult::issueUrl),
                            json::required("logExcerptAvailable", &ProblemReportResult::logExcerptAvailable));
    }
};

} // namespace nuvlo
