// The body of a dictation's re-transcription: the model to use, or {} for the backend's choice.
#pragma once

#include <optional>
#include <string>

#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct RetranscribeRequestBody {
    std::optional<std::string> modelId;

    static constexpr auto fields() { return json::fields(json::optional("modelId", &RetranscribeRequestBody::modelId)); }
};

} // namespace nuvlo
