// Opens where an agent task came from: a conversation, a to-do, a scheduled task or a meeting.
#pragma once

#include <memory>
#include <string>

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

struct AgentTaskOriginNavigator {
    // True when the origin was opened or its opening started; the type is matched exactly and
    // the window counts only for conversations.
    static bool open(const std::string& originType, const std::string& originId,
                     const std::shared_ptr<platform::Window>& originatingWindow);
};

} // namespace nuvlo
