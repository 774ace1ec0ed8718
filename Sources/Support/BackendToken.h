// How the backend's tokens look and travel: 64 lowercase hexadecimal characters, sent in one
// header. Known here, below everything that hands one on.
#pragma once

#include <string_view>

namespace nuvlo {

struct BackendToken {
    static constexpr std::string_view header = "X-Nuvlo-Token";

    // 64 characters of "0123456789abcdef", lower case only.
    static bool isValid(std::string_view text);
};

} // namespace nuvlo
