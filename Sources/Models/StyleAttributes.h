// The learned attributes inside a communication-style profile.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

struct StyleAttributes {
    double formality_level = 0;
    double avg_sentence_length = 0;
    std::vector<std::string> greeting_patterns;
    std::vector<std::string> closing_patterns;
    std::vector<std::string> common_phrases;
    std::string vocabulary_complexity;
    bool uses_contractions = false;
    bool uses_emojis = false;
    std::string paragraph_structure;
    std::vector<std::string> tone_markers;
    std::optional<double> avg_word_length;
    std::optional<std::string> style_summary;

    static StyleAttributes decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const StyleAttributes&, const StyleAttributes&) = default;
};

} // namespace nuvlo
