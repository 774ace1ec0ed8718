#include "Models/BrowserDomainApproval.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

BrowserDomainApproval BrowserDomainApproval::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.domain = object.required<std::string>("domain"),
            .createdAt = object.optional<std::string>("created_at"),
            .lastUsed = object.optional<std::string>("last_used"),
            .useCount = object.required<std::int64_t>("use_count"),
            .allowSensitiveFill = object.required<bool>("allow_sensitive_fill")};
}

boost::json::value BrowserDomainApproval::encode(const json::Encoder& out) const
{
    return out.object()
        .field("domain", domain)
        .field("created_at", createdAt)
        .field("last_used", lastUsed)
        .field("use_count", useCount)
        .field("allow_sensitive_fill", allowSensitiveFill)
        .finish();
}

} // namespace nuvlo
