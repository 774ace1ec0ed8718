#include "Settings/Connections/StartFlowValidation.h"

#include "Support/TextChecks.h"

namespace nuvlo {

std::optional<std::string> validateStartFlowFields(std::string_view serverUrl, std::string_view friendlyName)
{
    if (isBlank(friendlyName))
        return "A name is required.";
    if (isBlank(serverUrl))
        return "A server URL is required.";
    return std::nullopt;
}

} // namespace nuvlo
