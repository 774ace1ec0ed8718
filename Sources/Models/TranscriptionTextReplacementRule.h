// One replacement applied to dictated text: the phrase to find and what is written instead.
#pragma once

#include <string>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct TranscriptionTextReplacementRule {
    std::string source{};
    std::string replacement{};

    static TranscriptionTextReplacementRule decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const TranscriptionTextReplacementRule&, const TranscriptionTextReplacementRule&) = default;
};

} // namespace nuvlo
