// A writing style the backend learned for one context.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Models/StyleAttributes.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct CommunicationStyleProfile {
    std::string id;
    std::string user_id;
    std::string context_type;
    StyleAttributes style_attributes;
    double confidence = 0;
    std::int64_t sample_count = 0;
    std::chrono::system_clock::time_point created_at;
    std::chrono::system_clock::time_point updated_at;
    std::optional<std::chrono::system_clock::time_point> last_used_at;

    static CommunicationStyleProfile decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const CommunicationStyleProfile&, const CommunicationStyleProfile&) = default;
};

} // namespace nuvlo
