// The one rule book for addresses that came from the backend or a page and are handed to the
// system to open, or trusted with a secret. Each caller names the rule its use was given.
#pragma once

#include <string>
#include <string_view>

namespace nuvlo::platform {
class Workspace;
}

namespace nuvlo {

struct LinkPolicy {
    enum class Rule {
        // "https" in any case, with an address read as written (net::URLAddress) and no user
        // information.
        secureWeb,
        // As secureWeb, or "http" in any case to this machine (127.0.0.1, localhost, [::1]).
        secureWebOrLoopback,
        // "http" or "https" in any case, with an address read as written and no user information.
        web,
        // "http", "https" or "mailto" in any case.
        webOrMail,
        // "http" or "https" exactly as written: "HTTPS" is refused.
        webAsWritten,
    };

    static bool allows(Rule rule, std::string_view address);
    // Asks the workspace to open the address when the rule allows it; false when refused or when
    // the workspace did not take it.
    static bool open(Rule rule, const std::string& address, platform::Workspace& workspace);
    // The installed platform's workspace.
    static bool open(Rule rule, const std::string& address);
};

} // namespace nuvlo
