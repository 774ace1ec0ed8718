// What the user did with a meeting-detected prompt.
#pragma once

#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct MeetingDetectionPromptDismissRequest {
    std::string promptKey;
    bool joined = false;

    static constexpr auto fields()
    {
        using T = MeetingDetectionPromptDismissRequest;
        return json::fields(json::required("prompt_key", &T::promptKey), json::required("joined", &T::joined));
    }
};

} // namespace nuvlo
