// One transcription model the backend offers, local or of a cloud provider; identified by `id`.
#pragma once

#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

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

    static TranscriptionAPIModelInfo decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const TranscriptionAPIModelInfo&, const TranscriptionAPIModelInfo&) = default;
};

} // namespace nuvlo
