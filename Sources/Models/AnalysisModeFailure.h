// A mode an analysis run could not produce, identified by its mode.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AnalysisModeFailure {
    std::string mode;
    std::string category;
    std::string message;
    bool retryable = false;
    std::optional<std::string> refusalCategory;
    std::optional<std::string> refusalExplanation;

    const std::string& id() const { return mode; }

    static constexpr auto fields()
    {
        using T = AnalysisModeFailure;
        return json::fields(json::required("mode", &T::mode), json::required("category", &T::category),
                            json::required("message", &T::message), json::required("retryable", &T::retryable),
                            json::optional("refusal_category", &T::refusalCategory),
                            json::optional("refusal_explanation", &T::refusalExplanation));
    }
};

} // namespace nuvlo
