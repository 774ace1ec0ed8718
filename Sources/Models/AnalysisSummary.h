// What a meeting list entry says about the meeting's stored analyses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct AnalysisSummary {
    std::int64_t count = 0;
    std::string latestFilename;
    std::string latestTimestamp;
    std::optional<std::int64_t> pendingActionCount;

    static AnalysisSummary decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const AnalysisSummary&, const AnalysisSummary&) = default;
};

} // namespace nuvlo
