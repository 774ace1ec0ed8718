// What a board web view shows: the board page or the conversation page, and for a conversation
// whether it is a detached thread window's (thread) or any other host's (global).
#pragma once

#include <string_view>

namespace nuvlo {

enum class NuvloBoardWebViewEntryPage { nuvloBoard, conversation };

enum class NuvloBoardConversationPresentation { global, thread };

constexpr std::string_view rawValue(NuvloBoardConversationPresentation presentation)
{
    return presentation == NuvloBoardConversationPresentation::thread ? "thread" : "global";
}

} // namespace nuvlo
