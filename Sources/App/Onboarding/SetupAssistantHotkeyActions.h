// The setup page's hot-key step: the rows with their clashes, applying or checking one
// combination, switching every clashing row, and recording a shortcut from the keyboard. Changes
// run one at a time, each on the table the one before stored, so overlapping changes all hold.
#pragma once

#include "App/Onboarding/SetupAssistantActionServices.h"

namespace nuvlo {

class SetupAssistantWebView;

struct SetupAssistantHotkeyActions {
    // "evaluateSetupHotkeys", "applySetupHotkey", "resolveSetupHotkeys", "captureSetupHotkey",
    // "cancelSetupHotkeyCapture".
    static void install(SetupAssistantWebView& page, const SetupAssistantActionServices& services);
};

} // namespace nuvlo
