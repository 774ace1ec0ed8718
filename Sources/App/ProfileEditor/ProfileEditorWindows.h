// The editor windows behind the settings' editor launcher: one controller per window key, from
// its creation until its editing ends. Installed once at launch. Main thread only.
#pragma once

#include "App/ProfileEditor/ProfileEditorWindowController.h"

namespace nuvlo {

struct ProfileEditorWindows {
    // The launcher opens its windows here from now on.
    static void install(APIClient& client, ProfileEditorWindowController::WebViewOptions webViewOptions = {});
    // The wiring goes: the editors it opened go with it, while their runtime still runs.
    static void remove();
    // The open controller for a window key, if any.
    static std::shared_ptr<ProfileEditorWindowController> controller(const std::string& windowKey);
};

} // namespace nuvlo
