// One domain remembered as approved for sensitive filling, identified by `domain`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct BrowserDomainApproval {
    std::string domain;
    // Kept as the backend wrote them, not parsed.
    std::optional<std::string> createdAt;
    std::optional<std::string> lastUsed;
    std::int64_t useCount = 0;
    bool allowSensitiveFill = false;

    static BrowserDomainApproval decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const BrowserDomainApproval&, const BrowserDomainApproval&) = default;
};

} // namespace nuvlo
