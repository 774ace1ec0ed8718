// The backend's answer for a settings resource: its `status` text next to the settings record.
#pragma once

#include <string>

#include <boost/json/value.hpp>

#include "Models/AgentTaskSettings.h"
#include "Models/AssistantSessionSettings.h"
#include "Models/BehaviorSettings.h"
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

extern template struct SettingsResponse<BehaviorSettings>;
extern template struct SettingsResponse<AgentTaskSettings>;
extern template struct SettingsResponse<AssistantSessionSettings>;

} // namespace nuvlo
