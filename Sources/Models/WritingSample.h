// One stored writing sample, identified by `id`.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Date.h"
#include "Platform/JSON/Fields.h"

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
    json::Date created_at;

    static constexpr auto fields()
    {
        using T = WritingSample;
        return json::fields(json::required("id", &T::id),
                            json::required("user_id", &T::user_id),
                            json::required("source_type", &T::source_type),
                            json::required("context_type", &T::context_type),
                            json::optional("app_name", &T::app_name),
                            json::required("content", &T::content),
                            json::required("content_hash", &T::content_hash),
                            json::optional("recipient", &T::recipient),
                            json::optional("subject", &T::subject),
                            json::optional("relationship_type", &T::relationship_type),
                            json::required("was_edited", &T::was_edited),
                            json::optional("edit_distance", &T::edit_distance),
                            json::required("created_at", &T::created_at));
    }
};

} // namespace nuvlo
