// What the setup page's account, hot-key, offer and connection actions work with. The task scope
// is the application delegate's: pollers and device flows go on after the setup window closes.
#pragma once

#include <functional>

#include "Settings/HotkeyManagement/HotkeySystemState.h"

namespace nuvlo::runtime {
class TaskScope;
}

namespace nuvlo {

class APIClient;
class AuthService;
class HotkeyRecordingCapture;
class HotkeyService;
class SetupTaskPaneController;

struct SetupAssistantActionServices {
    APIClient* api = nullptr;
    // Reached only when an account action runs.
    std::function<AuthService&()> auth;
    HotkeyService* hotkeys = nullptr;
    HotkeyRecordingCapture* capture = nullptr;
    runtime::TaskScope* tasks = nullptr;
    // The setup window's task pane, none while there is none.
    std::function<SetupTaskPaneController*()> taskPane;
    // The Mac's shortcut state; the live reading when none.
    std::function<HotkeySystemState()> readSystemState;
};

} // namespace nuvlo
