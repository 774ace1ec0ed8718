// What a press of the writing-assistant hot key does to its window: stop the instruction, refine
// a finished draft or start anew, or start a new session with the frontmost application's context.
#pragma once

#include <boost/asio/awaitable.hpp>

namespace nuvlo {

class APIClient;

struct AssistantSessionHotkeyFlow {
    static boost::asio::awaitable<void> handlePress(APIClient& client);
};

} // namespace nuvlo
