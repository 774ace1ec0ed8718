#include "Models/StyleAttributes.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

StyleAttributes StyleAttributes::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.formality_level = object.required<double>("formality_level"),
            .avg_sentence_length = object.required<double>("avg_sentence_length"),
            .greeting_patterns = object.required<std::vector<std::string>>("greeting_patterns"),
            .closing_patterns = object.required<std::vector<std::string>>("closing_patterns"),
            .common_phrases = object.required<std::vector<std::string>>("common_phrases"),
            .vocabulary_complexity = object.required<std::string>("vocabulary_complexity"),
            .uses_contractions = object.required<bool>("uses_contractions"),
            .uses_emojis = object.required<bool>("uses_emojis"),
            .paragraph_structure = object.required<std::string>("paragraph_structure"),
            .tone_markers = object.required<std::vector<std::string>>("tone_markers"),
            .avg_word_length = object.optional<double>("avg_word_length"),
            .style_summary = object.optional<std::string>("style_summary")};
}

boost::json::value StyleAttributes::encode(const json::Encoder& out) const
{
    return out.object()
        .field("formality_level", formality_level)
        .field("avg_sentence_length", avg_sentence_length)
        .field("greeting_patterns", greeting_patterns)
        .field("closing_patterns", closing_patterns)
        .field("common_phrases", common_phrases)
        .field("vocabulary_complexity", vocabulary_complexity)
        .field("uses_contractions", uses_contractions)
        .field("uses_emojis", uses_emojis)
        .field("paragraph_structure", paragraph_structure)
        .field("tone_markers", tone_markers)
        .field("avg_word_length", avg_word_length)
        .field("style_summary", style_summary)
        .finish();
}

} // namespace nuvlo
