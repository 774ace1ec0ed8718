// The sentence voice mode shows for a request that failed.
#pragma once

#include <exception>
#include <string>

namespace nuvlo {

struct VoiceModeErrorText {
    VoiceModeErrorText() = delete;

    static std::string message(const std::exception& error);
};

} // namespace nuvlo
