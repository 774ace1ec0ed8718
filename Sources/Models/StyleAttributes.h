// The learned attributes inside a communication-style profile.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "Platform/JSON/Fields.h"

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

    static constexpr auto fields()
    {
        using T = StyleAttributes;
        return json::fields(json::required("formality_level", &T::formality_level),
                            json::required("avg_sentence_length", &T::avg_sentence_length),
                            json::required("greeting_patterns", &T::greeting_patterns),
                            json::required("closing_patterns", &T::closing_patterns),
                            json::required("common_phrases", &T::common_phrases),
                            json::required("vocabulary_complexity", &T::vocabulary_complexity),
                            json::required("uses_contractions", &T::uses_contractions),
                            json::required("uses_emojis", &T::uses_emojis),
                            json::required("paragraph_structure", &T::paragraph_structure),
                            json::required("tone_markers", &T::tone_markers),
                            json::optional("avg_word_length", &T::avg_word_length),
                            json::optional("style_summary", &T::style_summary));
    }
};

} // namespace nuvlo
