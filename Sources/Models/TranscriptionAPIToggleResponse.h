// The backend's answer to switching API transcription on or off.
#pragma once

#include <map>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct TranscriptionAPIToggleResponse {
    std::string status{};
    bool apiTranscriptionModelsEnabled = false;
    std::map<std::string, bool> providersEnabled{};

    static TranscriptionAPIToggleResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const TranscriptionAPIToggleResponse&, const TranscriptionAPIToggleResponse&) = default;
};

} // namespace nuvlo
