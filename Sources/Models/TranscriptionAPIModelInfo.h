// One transcription model the backend offers, local or of a cloud provider; identified by `id`.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TranscriptionAPIModelInfo {
    std::string id{};
    std::string name{};
    std::string displayName{};
    std::string provider{};
    bool isApiModel = false;
    std::optional<std::string> description{};
    // The provider's own name for an API model.
    std::optional<std::string> apiModelName{};

    static constexpr auto fields()
    {
        using T = TranscriptionAPIModelInfo;
        return json::fields(json::required("id", &T::id),
                            json::required("name", &T::name),
                            json::required("display_name", &T::displayName),
                            json::required("provider", &T::provider),
                            json::required("is_api_model", &T::isApiModel),
                            json::optional("description", &T::description),
                            json::optional("api_model_name", &T::apiModelName));
    }
};

} // namespace nuvlo
