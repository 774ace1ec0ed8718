// A failure the writing assistant makes itself: domain "Vask", a code (400 for a URL that cannot
// be built, the HTTP status of a refused exchange, 500 for a failure reported in a stream or a
// stream that ends too early) and the message the session shows, redacted here as it may be the
// backend's text.
#pragma once

#include <stdexcept>
#include <string>

#include "Support/LogRedactor.h"

namespace nuvlo {

class AssistantSessionError : public std::runtime_error {
public:
    static constexpr const char* domain = "Vask";

    AssistantSessionError(int code, const std::string& message)
        : std::runtime_error(LogRedactor::text(message))
        , code_(code)
    {
    }

    int code() const { return code_; }

private:
    int code_;
};

} // namespace nuvlo
