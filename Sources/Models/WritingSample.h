// One stored writing sample, identified by `id`.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct WritingSample {
    std::string id;
    std::string user_id;
    std::string source_type;
    std::string context_type;
    std::optional<std::string> app_name;
    std::string content;
    std::string content_hash;
    std::optional<std::string> recipient;
    std::optional<std::string> subject;
    std::optional<std::string> relationship_type;
    bool was_edited = false;
    std::optional<std::int64_t> edit_distance;
    std::chrono::system_clock::time_point created_at;

    static WritingSample decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const WritingSample&, const WritingSample&) = default;
};

} // namespace nuvlo
