#include "App/PowerUserGuide/PowerUserGuideHotkeys.h"

#include <array>

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Hotkeys/ServerHotkeySettings.h"

namespace nuvlo {

namespace {

struct GuideHotkeyEntry {
    const char* payloadKey;
    const char* serviceBindingId;
    const char* settingsBindingId;
};

constexpr std::array<GuideHotkeyEntry, 4> guideHotkeyEntries{{{"transcription", "transcribe_audio", "transcribe_audio"},
                                                              {"assistantSession", "assistantSession", "assistant_session"},
                                                              {"agentTask", "agentTask", "agent_task"},
                                                              {"conversation", "conversation_toggle", "conversation_toggle"}}};

boost::json::object guideHotkeyPayload(const PowerUserGuideHotkeys::Bindings& bindings, const char* GuideHotkeyEntry::*id)
{
    boost::json::object payload;
    for (const auto& entry : guideHotkeyEntries) {
        const auto found = bindings.find(entry.*id);
        if (found == bindings.end())
            continue;
        const auto& binding = found->second;
        boost::json::object member{
            {"display", binding.displayString()}, {"enabled", binding.enabled}, {"isDoublePress", binding.isDoublePress}};
        if (binding.doublePressKey)
            member["doublePressKey"] = *binding.doublePressKey;
        payload[entry.payloadKey] = std::move(member);
    }
    return payload;
}

} // namespace

boost::json::object PowerUserGuideHotkeys::payload(const Bindings& serviceBindings)
{
    return guideHotkeyPayload(serviceBindings, &GuideHotkeyEntry::serviceBindingId);
}

boost::json::object PowerUserGuideHotkeys::settingsPayload(const Bindings& settingsBindings)
{
    return guideHotkeyPayload(settingsBindings, &GuideHotkeyEntry::settingsBindingId);
}

boost::asio::awaitable<std::optional<boost::json::object>> PowerUserGuideHotkeys::fetchPayload(APIClient& client)
{
    try {
        const auto body = co_await client.get("/settings/hotkeys", true);
        co_return settingsPayload(json::decodeJSON<HotkeySettingsResponse>(body).settings);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

} // namespace nuvlo
