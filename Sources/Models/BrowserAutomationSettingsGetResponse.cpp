#include "Models/BrowserAutomationSettingsGetResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

BrowserAutomationSettingsGetResponse BrowserAutomationSettingsGetResponse::decode(const json::Decoder& in)
{
    return {.settings = in.object().required<BrowserAutomationSettings>("settings")};
}

boost::json::value BrowserAutomationSettingsGetResponse::encode(const json::Encoder& out) const
{
    return out.object().field("settings", settings).finish();
}

} // namespace nuvlo
