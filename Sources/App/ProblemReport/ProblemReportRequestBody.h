// What a problem report tells the backend; coded with snake-case key conversion.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ProblemReportRequestBody {
    std::string source;
    // Trimmed; absent when empty.
    std::optional<std::string> detail;
    std::string appVersion;
    std::string macosVersion;

    static constexpr auto fields()
    {
        return json::fields(json::required("source", &ProblemReportRequestBody::source),
                            json::optional("detail", &ProblemReportRequestBody::detail),
                            json::required("appVersion", &ProblemReportRequestBody::appVersion),
                            json::required("macosVersion", &ProblemReportRequestBody::macosVersion));
    }
};

} // namespace nuvlo
