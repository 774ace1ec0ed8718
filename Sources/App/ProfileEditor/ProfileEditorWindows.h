// The editor windows behind the settings' editor launcher: one controller per window key, from
// its creation until its editing ends. Installed once at launch. Main thread only.
#pragma once

#include "App/ProfileEditor/ProfileEditorWindowController.h"

namespace nuvlo {

struct ProfileEditorWindows {
    // The launcher opens its windows here from now on.
    static void install(APIClient& client, ProfileEditorWindowController::WebViewOptions webViewOptions = {});
    // Closes every editor still open, as the quit does: each page ends while its runtime lives.
    static void closeAll();
    // The open controller for a window key, if any.
    static std::shared_ptr<ProfileEditorWindowController> controller(const std::string& windowKey);
};

} // namespace nuvlo
