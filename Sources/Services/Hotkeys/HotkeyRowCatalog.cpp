#include "Services/Hotkeys/HotkeyRowCatalog.h"

#include "Services/Hotkeys/HotkeyBindingShapes.h"

namespace nuvlo {

const std::vector<HotkeyRowDefinition>& HotkeyRowCatalog::rows()
{
    static const std::vector<HotkeyRowDefinition> rows{
        {"transcribe_audio", "Transcribe Audio", std::nullopt},
        {"conversation_toggle", "Toggle Conversation", std::nullopt},
        {"assistant_session", "Vask", "Quick Assist"},
        {"agent_task", "Tesmar", "Agent"},
        {"home_board_toggle", "Open Nuvlo Home", "Show or hide the Nuvlo Home board"},
    };
    return rows;
}

HotkeyBinding HotkeyRowCatalog::defaultBinding(const std::string& id)
{
    if (id == "transcribe_audio")
        return doublePressBinding("command");
    if (id == "conversation_toggle")
        return combinationBinding("F8", {});
    if (id == "assistant_session")
        return doublePressBinding("option");
    if (id == "agent_task")
        return combinationBinding("Space", {"option"});
    if (id == "home_board_toggle")
        return combinationBinding("B", {"control", "option"});
    return {};
}

} // namespace nuvlo
