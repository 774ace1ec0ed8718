// Whether a token from outside can be a bearer credential at all: the characters of a base64-like
// token, any "=" only at its end, and no longer than any the account service hands out.
#pragma once

#include <cstddef>
#include <string_view>

namespace nuvlo {

constexpr std::size_t maxBearerCredentialLength = 8192;

bool isBearerCredential(std::string_view token);

} // namespace nuvlo
