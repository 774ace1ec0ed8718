#include "App/VoiceMode/VoiceOutputRoute.h"

namespace nuvlo {

std::string_view rawValue(VoiceOutputRoute route)
{
    switch (route) {
    case VoiceOutputRoute::headphones: return "headphones";
    case VoiceOutputRoute::speaker: return "speaker";
    case VoiceOutputRoute::unknown: break;
    }
    return "unknown";
}

std::optional<VoiceOutputRoute> voiceOutputRoute(std::string_view raw)
{
    for (auto route : {VoiceOutputRoute::headphones, VoiceOutputRoute::speaker, VoiceOutputRoute::unknown})
        if (rawValue(route) == raw)
            return route;
    return std::nullopt;
}

} // namespace nuvlo
