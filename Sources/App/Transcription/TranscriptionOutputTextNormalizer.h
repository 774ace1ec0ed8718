// The user's replacement rules applied to dictated text on its way to the pasteboard: every
// whole-word, case-insensitive occurrence of a rule's phrase is replaced, in one left-to-right pass
// where the longest phrase (then the first listed) wins at a position.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "Models/TranscriptionTextReplacementRule.h"

namespace nuvlo {

class TranscriptionOutputTextNormalizer {
public:
    TranscriptionOutputTextNormalizer() = delete;

    // Never fails: with nothing to apply, or a pattern that does not compile, the text comes back unchanged.
    static std::string apply(std::string_view text, const std::vector<TranscriptionTextReplacementRule>& rules);
};

} // namespace nuvlo
