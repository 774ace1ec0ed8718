#include "App/Onboarding/SetupAssistantLinkPolicy.h"

#include "App/OpenPolicy/BridgeOpenPolicy.h"

namespace nuvlo {

std::optional<std::string> SetupAssistantLinkPolicy::externalURLToOpen(const std::optional<std::string>& url)
{
    if (!url || BridgeOpenPolicy::externalURLAction(*url) != BridgeOpenPolicy::ExternalURLAction::openExternally)
        return std::nullopt;
    return url;
}

} // namespace nuvlo
