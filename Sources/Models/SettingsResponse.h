// The backend's answer for a settings resource: its `status` text next to the settings record.
#pragma once

#include <string>

#include <boost/json/value.hpp>

#include "Models/AgentTaskSettings.h"
#include "Models/AssistantSessionSettings.h"
#include "Models/AuthSettingsResponse.h"
#include "Models/BehaviorSettings.h"
#include "Models/ConversationWidgetSettings.h"
#include "Models/GeneralSettings.h"
#include "Models/TranscriptionSettings.h"
#include "Models/VoiceListenerSettingsData.h"
#include "Platform/JSON/CodingFwd.h"

namespace nuvlo {

template <class Settings>
struct SettingsResponse {
    std::string status;
    Settings settings;

    static SettingsResponse decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const SettingsResponse&, const SettingsResponse&) = default;
};

using BehaviorSettingsResponse = SettingsResponse<BehaviorSettings>;
using AgentTaskSettingsResponse = SettingsResponse<AgentTaskSettings>;
using AssistantSessionSettingsResponse = SettingsResponse<AssistantSessionSettings>;
using GeneralSettingsResponse = SettingsResponse<GeneralSettings>;
using TranscriptionSettingsResponse = SettingsResponse<TranscriptionSettings>;
using VoiceListenerStatusResponse = SettingsResponse<VoiceListenerSettingsData>;
using ConversationWidgetSettingsResponse = SettingsResponse<ConversationWidgetSettings>;
using AuthSettingsGetResponse = SettingsResponse<AuthSettingsResponse>;

extern template struct SettingsResponse<BehaviorSettings>;
extern template struct SettingsResponse<AgentTaskSettings>;
extern template struct SettingsResponse<AssistantSessionSettings>;
extern template struct SettingsResponse<GeneralSettings>;
extern template struct SettingsResponse<TranscriptionSettings>;
extern template struct SettingsResponse<VoiceListenerSettingsData>;
extern template struct SettingsResponse<ConversationWidgetSettings>;
extern template struct SettingsResponse<AuthSettingsResponse>;

} // namespace nuvlo
