// An analysis mode that failed, as the meeting pages show it.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct AnalysisModeFailureDTO {
    std::string mode;
    std::string category;
    std::string message;
    bool retryable = false;
    std::optional<std::string> refusalCategory;
    std::optional<std::string> refusalExplanation;

    bool operator==(const AnalysisModeFailureDTO&) const = default;

    static constexpr auto fields()
    {
        using T = AnalysisModeFailureDTO;
        return json::fields(json::required("mode", &T::mode),
                            json::required("category", &T::category),
                            json::required("message", &T::message),
                            json::required("retryable", &T::retryable),
                            json::optional("refusalCategory", &T::refusalCategory),
                            json::optional("refusalExplanation", &T::refusalExplanation));
    }
};

} // namespace nuvlo::meeting
