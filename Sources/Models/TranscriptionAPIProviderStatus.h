// One cloud transcription provider's switch and key state.
#pragma once


#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct TranscriptionAPIProviderStatus {
    bool enabled = false;
    bool hasKey = false;

    static constexpr auto fields()
    {
        using T = TranscriptionAPIProviderStatus;
        return json::fields(json::required("enabled", &T::enabled),
                            json::required("has_key", &T::hasKey));
    }
};

} // namespace nuvlo
