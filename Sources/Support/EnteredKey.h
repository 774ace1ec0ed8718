// A key or token as a person typed or pasted it into a setting: without the line ends a paste
// leaves after it, and refused where it is entered when it could not go out as a header value.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvlo {

// The key to keep; none when what remains holds a control character other than HTAB.
std::optional<std::string> enteredKey(std::string_view typed);

} // namespace nuvlo
