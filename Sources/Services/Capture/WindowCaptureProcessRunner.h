// Runs the frontmost-window script out of process through the command-line script runner, bounded
// by a time-out, and sorts the run into the script's answer, "this way is unavailable" (the caller
// then runs the script in process) or a failure with a user-facing reason.
#pragma once

#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Clock.h"

namespace nuvlo {

class WindowCaptureProcessRunner {
public:
    struct Outcome {
        enum class Kind { output, unavailable, failed };
        Kind kind = Kind::failed;
        // The trimmed answer for `output`, else the reason.
        std::string text;
        bool operator==(const Outcome&) const = default;
    };

    // Never throws. On time-out the child's group is sent SIGTERM and, still alive 2 s later,
    // SIGKILL; reading its pipes stops 2 s after it exited, so neither a child that ignores
    // SIGTERM nor a descendant holding a pipe outlasts the bound by more than that. An answer
    // longer than 1 MiB is a failure; an error text keeps its first 64 KiB and says it was cut.
    static boost::asio::awaitable<Outcome> run(std::string script, runtime::Duration timeout);

    static Outcome classify(int exitStatus, std::string_view standardOutput, std::string_view standardError);
};

} // namespace nuvlo
