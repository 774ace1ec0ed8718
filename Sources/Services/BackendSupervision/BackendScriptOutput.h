// What the backend's start and restart scripts write, as it goes into their log lines: the start
// of each stream (the backend may inherit the streams and write on for as long as it runs), text
// only when it is UTF-8, with a note when the script wrote more.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "Platform/Process.h"

namespace nuvlo {

struct BackendScriptOutput {
    static constexpr platform::OutputLimits limits{.standardOutput = 64 << 10, .standardError = 64 << 10};

    // Empty when the stream was empty or is not UTF-8.
    std::string standardOutput;
    std::string standardError;

    // Worked out on the pool, off the caller's thread.
    static boost::asio::awaitable<BackendScriptOutput> from(platform::ProcessOutput output);
};

} // namespace nuvlo
