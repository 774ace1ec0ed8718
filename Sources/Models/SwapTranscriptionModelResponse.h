// The backend's answer to a swap of the active transcription model; its words are carried as they come.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct SwapTranscriptionModelResponse {
    std::string modelId{};
    bool loaded = false;
    std::string serviceKind{};
    std::int64_t elapsedMs = 0;
    bool noOp = false;
    // "pending": the activation waits for the current transcription to finish.
    std::optional<std::string> activationStatus{};

    static SwapTranscriptionModelResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const SwapTranscriptionModelResponse&, const SwapTranscriptionModelResponse&) = default;
};

} // namespace nuvlo
