// Standard Base64 (RFC 4648 alphabet, "=" padding, no line breaks).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvlo {

std::string base64Encoded(std::string_view bytes);
// None when the text holds anything outside the alphabet (a line break included) or is
// wrongly padded.
std::optional<std::string> base64Decoded(std::string_view text);

} // namespace nuvlo
