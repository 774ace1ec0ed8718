// A window title as people read it: trimmed, without the " - <application>" suffix, and none when
// nothing but the application's name is left.
#pragma once

#include <optional>
#include <string>

namespace nuvlo {

struct MeetingWindowTitleCleaner {
    static std::optional<std::string> cleanedTitle(const std::optional<std::string>& rawWindowTitle,
                                                   const std::string& appName);
};

} // namespace nuvlo
