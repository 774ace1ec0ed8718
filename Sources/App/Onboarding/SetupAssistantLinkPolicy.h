// Which links of the setup pages may open outside the application: web and mail links only.
#pragma once

#include <optional>
#include <string>

namespace nuvlo {

struct SetupAssistantLinkPolicy {
    // The URL itself for "http", "https" and "mailto" (any letter case); none for every other URL,
    // local files included, and for none.
    static std::optional<std::string> externalURLToOpen(const std::optional<std::string>& url);
};

} // namespace nuvlo
