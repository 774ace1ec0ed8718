#include "Settings/Connections/ExternalURLValidation.h"

#include "Support/LinkPolicy.h"

namespace nuvlo {

std::optional<std::string> validateExternalUrl(std::string_view url)
{
    if (LinkPolicy::allows(LinkPolicy::Rule::secureWeb, url))
        return std::nullopt;
    return "Only https:// URLs can be opened.";
}

} // namespace nuvlo
