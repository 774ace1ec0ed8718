#include "App/AssistantSession/AssistantStreamingState.h"

#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

constexpr std::string_view thinkOpeningTag = "<think>";
constexpr std::string_view thinkClosingTag = "</think>";

// Where the last `count` user-perceived characters of `text` begin; 0 when it has no more.
std::size_t tailStart(const std::u16string& text, std::size_t count)
{
    std::size_t offset = text.size();
    for (std::size_t i = 0; i < count && offset > 0; ++i)
        offset = previousCharacterBoundary(text, offset);
    return offset;
}

} // namespace

void AssistantStreamingState::processToken(std::string_view token, bool isFinal)
{
    buffer.append(token);
    while (!buffer.empty()) {
        const auto tag = isInsideThinking ? thinkClosingTag : thinkOpeningTag;
        auto& target = isInsideThinking ? thinking : content;
        if (const auto at = buffer.find(tag); at != std::string::npos) {
            target.append(buffer, 0, at);
            buffer.erase(0, at + tag.size());
            isInsideThinking = !isInsideThinking;
            continue;
        }
        const auto text = toUTF16(buffer);
        const auto keepFrom = tailStart(text, tag.size() - 1);
        if (keepFrom > 0) {
            target.append(toUTF8(std::u16string_view(text).substr(0, keepFrom)));
            buffer = toUTF8(std::u16string_view(text).substr(keepFrom));
        }
        break;
    }
    if (isFinal)
        flush();
}

void AssistantStreamingState::flush()
{
    (isInsideThinking ? thinking : content).append(buffer);
    buffer.clear();
}

} // namespace nuvlo
