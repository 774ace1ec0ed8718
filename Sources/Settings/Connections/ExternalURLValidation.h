// The one check before the connections pane opens an address in the browser: https only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvlo {

// None when `url` is an "https" address with a host (any letter case); otherwise the text the user sees.
std::optional<std::string> validateExternalUrl(std::string_view url);

} // namespace nuvlo
