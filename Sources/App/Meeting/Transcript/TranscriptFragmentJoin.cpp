#include "App/Meeting/Transcript/TranscriptFragmentJoin.h"

#include <string_view>

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace nuvlo::meeting {

namespace {

constexpr std::string_view fragmentAttachesToPrevious = ",.;:!?)]}%";

UChar32 lastCodePoint(const std::string& text)
{
    UChar32 character = 0;
    auto index = static_cast<int32_t>(text.size());
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, index, character);
    return character;
}

UChar32 firstCodePoint(const std::string& text)
{
    UChar32 character = 0;
    int32_t index = 0;
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), index, static_cast<int32_t>(text.size()), character);
    return character;
}

} // namespace

std::string TranscriptFragmentJoin::join(const std::string& previous, const std::string& next)
{
    if (previous.empty())
        return next;
    if (next.empty())
        return previous;
    if (u_isUWhiteSpace(lastCodePoint(previous)) || u_isUWhiteSpace(firstCodePoint(next))
        || fragmentAttachesToPrevious.find(next.front()) != std::string_view::npos)
        return previous + next;
    return previous + " " + next;
}

} // namespace nuvlo::meeting
