// A stretch of transcript a mode left out because the model refused it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct AnalysisSafetyOmission {
    std::string mode;
    double startTimestamp = 0;
    double endTimestamp = 0;
    std::int64_t segmentCount = 0;
    std::string provider;
    std::optional<std::string> refusalCategory;
    std::optional<std::string> refusalExplanation;
    std::string recovery;

    // "<mode>-<start>-<end>-<recovery>", each number in its shortest round-trip form with ".0"
    // for whole ones.
    std::string id() const;

    static constexpr auto fields()
    {
        using T = AnalysisSafetyOmission;
        return json::fields(json::required("mode", &T::mode), json::required("start_timestamp", &T::startTimestamp),
                            json::required("end_timestamp", &T::endTimestamp),
                            json::required("segment_count", &T::segmentCount), json::required("provider", &T::provider),
                            json::optional("refusal_category", &T::refusalCategory),
                            json::optional("refusal_explanation", &T::refusalExplanation),
                            json::required("recovery", &T::recovery));
    }
};

} // namespace nuvlo
