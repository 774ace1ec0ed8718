#include "App/Onboarding/SetupAssistantLinkPolicy.h"

#include "Support/LinkPolicy.h"

namespace nuvlo {

std::optional<std::string> SetupAssistantLinkPolicy::externalURLToOpen(const std::optional<std::string>& url)
{
    if (!url || !LinkPolicy::allows(LinkPolicy::Rule::webOrMail, *url))
        return std::nullopt;
    return url;
}

} // namespace nuvlo
