// Whether a line's text ends a sentence: a terminator after any closing quotes or brackets, not
// a number's or an initial's full stop, and enough words.
#pragma once

#include <string>

namespace nuvlo::meeting {

struct TranscriptSentenceBreak {
    static bool endsAtSentenceBoundary(const std::string& text, int minWords);
};

} // namespace nuvlo::meeting
