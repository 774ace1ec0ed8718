// One run of the system's screen-capture tool with the given arguments, to its exit.
#pragma once

#include <string>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Process.h"

namespace nuvlo {

struct ScreenCaptureToolRun {
    platform::ExitStatus status;
    // Decoded as UTF-8 with invalid sequences replaced, trimmed.
    std::string standardError;

    // The finished run, or the reason the tool could not be started.
    static boost::asio::awaitable<std::variant<ScreenCaptureToolRun, std::string>> run(std::vector<std::string> arguments);
};

} // namespace nuvlo
