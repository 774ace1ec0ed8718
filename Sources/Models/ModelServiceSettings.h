// The backend's model settings, as answered under `settings` by /settings/models.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct ModelServiceSettings {
    std::int64_t persistenceDuration = 30;
    std::string visionModel = "default";
    std::string languageModel = "default";
    std::string reasoningModel = "default";
    std::string transcriptionModel = "default";
    bool useApiModels = true;

    // A default-built record is the default settings.
    static ModelServiceSettings defaults() { return {}; }

    static ModelServiceSettings decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const ModelServiceSettings&, const ModelServiceSettings&) = default;
};

// The meeting features read the same endpoint into a record of the same shape.
using ReasoningSettingsModelVM = ModelServiceSettings;

} // namespace nuvlo
