#include "Support/EnteredKey.h"

#include "Platform/Network/HeaderFieldRule.h"

namespace nuvlo {

std::optional<std::string> enteredKey(std::string_view typed)
{
    const auto end = typed.find_last_not_of("\r\n");
    const auto kept = typed.substr(0, end == std::string_view::npos ? 0 : end + 1);
    if (!net::isHeaderValue(kept))
        return std::nullopt;
    return std::string(kept);
}

} // namespace nuvlo
