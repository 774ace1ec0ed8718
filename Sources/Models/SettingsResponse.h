// The backend's answer for a settings resource: its `status` text next to the settings record.
#pragma once

#include <string>

#include "Models/AgentTaskSettings.h"
#include "Models/AssistantSessionSettings.h"
#include "Models/AuthSettingsResponse.h"
#include "Models/BehaviorSettings.h"
#include "Models/ConversationWidgetSettings.h"
#include "Models/GeneralSettings.h"
#include "Models/ReasoningSettingsModel.h"
#include "Models/TranscriptionSettings.h"
#include "Models/VoiceListenerSettingsData.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

template <class Settings>
struct SettingsResponse {
    std::string status;
    Settings settings;

    static constexpr auto fields()
    {
        return json::fields(json::required("status", &SettingsResponse::status),
                            json::required("settings", &SettingsResponse::settings));
    }
};

using BehaviorSettingsResponse = SettingsResponse<BehaviorSettings>;
using AgentTaskSettingsResponse = SettingsResponse<AgentTaskSettings>;
using AssistantSessionSettingsResponse = SettingsResponse<AssistantSessionSettings>;
using GeneralSettingsResponse = SettingsResponse<GeneralSettings>;
using TranscriptionSettingsResponse = SettingsResponse<TranscriptionSettings>;
using VoiceListenerStatusResponse = SettingsResponse<VoiceListenerSettingsData>;
using ConversationWidgetSettingsResponse = SettingsResponse<ConversationWidgetSettings>;
using AuthSettingsGetResponse = SettingsResponse<AuthSettingsResponse>;
using ReasoningSettingsResponse = SettingsResponse<ReasoningSettingsModel>;

} // namespace nuvlo
