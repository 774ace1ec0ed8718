// One page of writing samples.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/json/value.hpp>

#include "Models/WritingSample.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct WritingSamplesListResponse {
    std::vector<WritingSample> samples;
    std::int64_t total = 0;
    std::int64_t limit = 0;
    std::int64_t offset = 0;

    static WritingSamplesListResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const WritingSamplesListResponse&, const WritingSamplesListResponse&) = default;
};

} // namespace nuvlo
