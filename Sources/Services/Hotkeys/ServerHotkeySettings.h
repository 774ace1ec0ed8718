// The backend's hot-key settings document as the hot-key service reads it (all eight actions,
// each required), and as the hot-key pages read it (any set of rows).
#pragma once

#include <map>
#include <string>

#include "Platform/JSON/Fields.h"
#include "Services/Hotkeys/HotkeyBinding.h"

namespace nuvlo {

struct ServerHotkeySettings {
    HotkeyBinding capture_screen;
    HotkeyBinding transcribe_audio;
    HotkeyBinding streaming_transcription;
    HotkeyBinding conversation_toggle;
    HotkeyBinding insert_assistant_output;
    HotkeyBinding assistantSession;
    HotkeyBinding agentTask;
    HotkeyBinding home_board_toggle;

    static constexpr auto fields()
    {
        using T = ServerHotkeySettings;
        return json::fields(json::required("capture_screen", &T::capture_screen),
                            json::required("transcribe_audio", &T::transcribe_audio),
                            json::required("streaming_transcription", &T::streaming_transcription),
                            json::required("conversation_toggle", &T::conversation_toggle),
                            json::required("insert_assistant_output", &T::insert_assistant_output),
                            json::required("assistant_session", &T::assistantSession),
                            json::required("agent_task", &T::agentTask),
                            json::required("home_board_toggle", &T::home_board_toggle));
    }
};

struct ServerHotkeySettingsResponse {
    ServerHotkeySettings settings;

    static constexpr auto fields() { return json::fields(json::required("settings", &ServerHotkeySettingsResponse::settings)); }
};

struct HotkeySettingsResponse {
    std::string status;
    // Row id → binding.
    std::map<std::string, HotkeyBinding> settings;

    static constexpr auto fields()
    {
        return json::fields(json::required("status", &HotkeySettingsResponse::status),
                            json::required("settings", &HotkeySettingsResponse::settings));
    }
};

} // namespace nuvlo
