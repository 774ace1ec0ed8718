// How far a custom model's download has come; "completed", "error" and "not_found" are final.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct DownloadProgressResponse {
    std::string modelId;
    double progress = 0;
    std::string status;
    std::optional<std::string> message;

    static constexpr auto fields()
    {
        using T = DownloadProgressResponse;
        return json::fields(json::required("model_id", &T::modelId), json::required("progress", &T::progress),
                            json::required("status", &T::status), json::optional("message", &T::message));
    }
};

} // namespace nuvlo
