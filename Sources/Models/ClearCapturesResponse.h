// The result of deleting every stored activity capture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/FieldHash.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct ClearCapturesResponse {
    std::string status;
    std::string message;
    std::int64_t files_deleted = 0;
    std::int64_t space_freed_bytes = 0;
    std::optional<std::int64_t> records_deleted;
    std::optional<std::int64_t> derived_entries_deleted;
    std::optional<std::vector<std::string>> errors;

    static constexpr auto fields()
    {
        using T = ClearCapturesResponse;
        return json::fields(json::required("status", &T::status), json::required("message", &T::message),
                            json::required("files_deleted", &T::files_deleted),
                            json::required("space_freed_bytes", &T::space_freed_bytes),
                            json::optional("records_deleted", &T::records_deleted),
                            json::optional("derived_entries_deleted", &T::derived_entries_deleted),
                            json::optional("errors", &T::errors));
    }
};

} // namespace nuvlo

template <> struct std::hash<nuvlo::ClearCapturesResponse> : nuvlo::json::FieldHash<nuvlo::ClearCapturesResponse> {};
