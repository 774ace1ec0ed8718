// The transcription models the backend offers, the API master switch and the model in use.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "Models/TranscriptionAPIModelInfo.h"
#include "Models/TranscriptionAPIProviderStatus.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct TranscriptionAPIModelsResponse {
    std::string status{};
    std::vector<TranscriptionAPIModelInfo> models{};
    bool apiTranscriptionModelsEnabled = false;
    std::string currentModel{};
    std::optional<std::map<std::string, TranscriptionAPIProviderStatus>> providers{};

    static TranscriptionAPIModelsResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const TranscriptionAPIModelsResponse&, const TranscriptionAPIModelsResponse&) = default;
};

} // namespace nuvlo
