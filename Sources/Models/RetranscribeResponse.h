// The backend's answer to a re-transcription.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct RetranscribeResponse {
    bool success = false;
    std::optional<std::string> text;
    std::optional<std::string> message;
    std::optional<std::string> error;

    static constexpr auto fields()
    {
        using T = RetranscribeResponse;
        return json::fields(json::required("success", &T::success), json::optional("text", &T::text),
                            json::optional("message", &T::message), json::optional("error", &T::error));
    }
};

} // namespace nuvlo
