// The answer once a custom model's download has ended.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct DownloadModelResponse {
    bool success = false;
    std::string message;
    std::optional<std::string> modelPath;
    std::optional<std::string> error;

    static constexpr auto fields()
    {
        using T = DownloadModelResponse;
        return json::fields(json::required("success", &T::success), json::required("message", &T::message),
                            json::optional("model_path", &T::modelPath), json::optional("error", &T::error));
    }
};

} // namespace nuvlo
