// How a decoding failure quotes a value a peer sent (a date, an enumeration text): through the one
// redactor, which lives above this layer, so the process installs it before it decodes anything
// (the entry point does, and so does the test environment). Until one is installed no peer's value
// is quoted at all. Any thread.
#pragma once

#include <atomic>
#include <string>
#include <string_view>

namespace nuvlo::json {

using PeerValueRedactor = std::string (*)(std::string_view);

inline std::atomic<PeerValueRedactor>& installedPeerValueRedactor()
{
    static std::atomic<PeerValueRedactor> redactor{nullptr};
    return redactor;
}

inline void installPeerValueRedactor(PeerValueRedactor redactor) { installedPeerValueRedactor().store(redactor); }

// The value as a failure's description may show it.
inline std::string quotedPeerValue(std::string_view value)
{
    const auto redactor = installedPeerValueRedactor().load();
    return redactor ? redactor(value) : std::string("<redacted>");
}

} // namespace nuvlo::json
