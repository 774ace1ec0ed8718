// The one opener of the memory and skill editor windows, at most one window per item. The
// windows themselves belong to the application, which installs them at launch; until then an
// open does nothing. Main thread only.
#pragma once

#include <functional>
#include <set>
#include <string>

#include "Settings/ReasoningMemory/ProfileEditorRequest.h"

namespace nuvlo {

class ProfileEditorLauncher {
public:
    // Called once when the editor ends: true when the page reported a change.
    using OnClose = std::function<void(bool changed)>;

    struct Windows {
        // Makes and shows the editor for the request; `completion` runs once when it ends.
        std::function<void(const ProfileEditorRequest& request, OnClose completion)> open;
        // Brings the open editor with that key to the front.
        std::function<void(const std::string& windowKey)> bringToFront;
    };

    static ProfileEditorLauncher& shared();

    void install(Windows windows);
    // Opens the editor, or brings an open one for the same item to the front; then `onClose` is
    // not kept.
    void open(const ProfileEditorRequest& request, OnClose onClose);

private:
    Windows windows_;
    std::set<std::string> openKeys_;
};

} // namespace nuvlo
