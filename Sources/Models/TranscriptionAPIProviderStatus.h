// One cloud transcription provider's switch and key state.
#pragma once


#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct TranscriptionAPIProviderStatus {
    bool enabled = false;
    bool hasKey = false;

    static TranscriptionAPIProviderStatus decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const TranscriptionAPIProviderStatus&, const TranscriptionAPIProviderStatus&) = default;
};

} // namespace nuvlo
