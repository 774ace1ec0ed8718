// One domain remembered as approved for sensitive filling, identified by `domain`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct BrowserDomainApproval {
    std::string domain;
    // Kept as the backend wrote them, not parsed.
    std::optional<std::string> createdAt;
    std::optional<std::string> lastUsed;
    std::int64_t useCount = 0;
    bool allowSensitiveFill = false;

    static constexpr auto fields()
    {
        using T = BrowserDomainApproval;
        return json::fields(json::required("domain", &T::domain), json::optional("created_at", &T::createdAt),
                            json::optional("last_used", &T::lastUsed), json::required("use_count", &T::useCount),
                            json::required("allow_sensitive_fill", &T::allowSensitiveFill));
    }
};

} // namespace nuvlo
