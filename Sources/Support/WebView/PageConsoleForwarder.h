// The document-start script that copies a page's console lines and uncaught errors to one
// script-message handler as {level, message}, the page's own console still writing them.
#pragma once

#include <string>
#include <string_view>

namespace nuvlo {

struct PageConsoleForwarder {
    // console.log, console.error and console.warn post their arguments joined by single spaces
    // under "log", "error" and "warn"; an uncaught error posts "JS Error: <message> at
    // <url>:<line>:<column>" under "error". Posting failures are swallowed.
    static std::string script(std::string_view handlerName);
};

} // namespace nuvlo
