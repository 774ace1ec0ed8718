// One stored analysis of a meeting, identified by `filename`.
#pragma once

#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct AnalysisMetadataEntry {
    std::string timestamp;
    std::string filename;
    std::vector<std::string> modes;
    std::string modelUsed;

    static AnalysisMetadataEntry decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const AnalysisMetadataEntry&, const AnalysisMetadataEntry&) = default;
};

} // namespace nuvlo
