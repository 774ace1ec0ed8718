// The streamed draft split into what the model says and what it reasons inside <think> … </think>.
// Text that may still be the start of the next tag is held back (at most 7 characters), so a
// partial tag never shows while more tokens may follow.
#pragma once

#include <string>
#include <string_view>

namespace nuvlo {

struct AssistantStreamingState {
    std::string content;
    std::string thinking;
    std::string buffer;
    bool isInsideThinking = false;

    // Appends a token and moves everything that can no longer be part of a tag to its side; with
    // `isFinal`, the held-back text too.
    void processToken(std::string_view token, bool isFinal);
    // The held-back text, unsearched, to the side now current.
    void flush();

    bool operator==(const AssistantStreamingState&) const = default;
};

} // namespace nuvlo
