// A stretch of the transcript that an analysis mode left out, as the meeting pages show it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct AnalysisSafetyOmissionDTO {
    std::string mode;
    double startTimestamp = 0;
    double endTimestamp = 0;
    std::int64_t segmentCount = 0;
    std::string provider;
    std::optional<std::string> refusalCategory;
    std::optional<std::string> refusalExplanation;
    std::string recovery;

    // "<mode>-<start>-<end>-<recovery>", the times as decimal text; not written.
    std::string id() const;

    bool operator==(const AnalysisSafetyOmissionDTO&) const = default;

    static constexpr auto fields()
    {
        using T = AnalysisSafetyOmissionDTO;
        return json::fields(json::required("mode", &T::mode),
                            json::required("startTimestamp", &T::startTimestamp),
                            json::required("endTimestamp", &T::endTimestamp),
                            json::required("segmentCount", &T::segmentCount),
                            json::required("provider", &T::provider),
                            json::optional("refusalCategory", &T::refusalCategory),
                            json::optional("refusalExplanation", &T::refusalExplanation),
                            json::required("recovery", &T::recovery));
    }
};

} // namespace nuvlo::meeting
