// One run of the system's screen-capture tool with the given arguments, to its exit or its
// time-out (see BoundedToolRun).
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/Process.h"
#include "Platform/Runtime/Clock.h"

namespace nuvlo {

struct ScreenCaptureToolRun {
    // A capture of a window or the screen, and one that waits for the user's selection.
    static constexpr runtime::Duration captureTimeout = std::chrono::seconds(10);
    static constexpr runtime::Duration selectionTimeout = std::chrono::seconds(300);

    platform::ExitStatus status;
    // Decoded as UTF-8 with invalid sequences replaced, trimmed, its first 64 KiB; a note at its
    // end tells when the tool wrote more.
    std::string standardError;
    // "screencapture timed out after <seconds> seconds" when the run was ended at its time-out.
    std::optional<std::string> timeout;

    bool succeeded() const { return !timeout && status.succeeded(); }

    // The finished or ended run, or the reason the tool could not be started.
    static boost::asio::awaitable<std::variant<ScreenCaptureToolRun, std::string>> run(std::vector<std::string> arguments,
                                                                                       runtime::Duration timeout);
};

} // namespace nuvlo
