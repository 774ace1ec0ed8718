// One application or process offered as the source of system audio.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo::meeting {

struct AudioProcessDTO {
    std::int32_t id = 0;
    std::string name;
    // "app" or "process".
    std::string kind;
    bool audioActive = false;
    std::optional<std::string> bundleId;
    // "data:image/png;base64,…" of the icon at 24 × 24.
    std::optional<std::string> iconDataUrl;

    bool operator==(const AudioProcessDTO&) const = default;

    static constexpr auto fields()
    {
        using T = AudioProcessDTO;
        return json::fields(json::required("id", &T::id), json::required("name", &T::name),
                            json::required("kind", &T::kind), json::required("audioActive", &T::audioActive),
                            json::optional("bundleId", &T::bundleId), json::optional("iconDataUrl", &T::iconDataUrl));
    }
};

} // namespace nuvlo::meeting
