// The spacing of a line's text: single spaces, none before closing punctuation or after an opening
// bracket, one after punctuation that runs into a letter or digit, none at either end.
#pragma once

#include <string>

namespace nuvlo::meeting {

struct TranscriptWhitespace {
    static std::string normalize(const std::string& text);
};

} // namespace nuvlo::meeting
