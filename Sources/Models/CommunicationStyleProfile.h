// A writing style the backend learned for one context.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Models/StyleAttributes.h"
#include "Platform/JSON/Date.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct CommunicationStyleProfile {
    std::string id;
    std::string user_id;
    std::string context_type;
    StyleAttributes style_attributes;
    double confidence = 0;
    std::int64_t sample_count = 0;
    json::Date created_at;
    json::Date updated_at;
    std::optional<json::Date> last_used_at;

    static constexpr auto fields()
    {
        using T = CommunicationStyleProfile;
        return json::fields(json::required("id", &T::id),
                            json::required("user_id", &T::user_id),
                            json::required("context_type", &T::context_type),
                            json::required("style_attributes", &T::style_attributes),
                            json::required("confidence", &T::confidence),
                            json::required("sample_count", &T::sample_count),
                            json::required("created_at", &T::created_at),
                            json::required("updated_at", &T::updated_at),
                            json::optional("last_used_at", &T::last_used_at));
    }
};

} // namespace nuvlo
