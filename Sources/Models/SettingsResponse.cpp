#include "Models/SettingsResponse.h"

#include "Platform/JSON/Coding.h"

namespace nuvlo {

template <class Settings>
SettingsResponse<Settings> SettingsResponse<Settings>::decode(const json::Decoder& in)
{
    auto object = in.object();
    return {.status = object.required<std::string>("status"), .settings = object.required<Settings>("settings")};
}

template <class Settings>
boost::json::value SettingsResponse<Settings>::encode(const json::Encoder& out) const
{
    return out.object().field("status", status).field("settings", settings).finish();
}

template struct SettingsResponse<BehaviorSettings>;
template struct SettingsResponse<AgentTaskSettings>;
template struct SettingsResponse<AssistantSessionSettings>;
template struct SettingsResponse<GeneralSettings>;
template struct SettingsResponse<TranscriptionSettings>;
template struct SettingsResponse<VoiceListenerSettingsData>;
template struct SettingsResponse<ConversationWidgetSettings>;
template struct SettingsResponse<AuthSettingsResponse>;

} // namespace nuvlo
