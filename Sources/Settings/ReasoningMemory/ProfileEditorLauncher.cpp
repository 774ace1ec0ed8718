#include "Settings/ReasoningMemory/ProfileEditorLauncher.h"

namespace nuvlo {

ProfileEditorLauncher& ProfileEditorLauncher::shared()
{
    static ProfileEditorLauncher launcher;
    return launcher;
}

void ProfileEditorLauncher::install(Windows windows)
{
    windows_ = std::move(windows);
    openKeys_.clear();
}

void ProfileEditorLauncher::open(const ProfileEditorRequest& request, OnClose onClose)
{
    auto key = request.windowKey();
    if (openKeys_.contains(key)) {
        if (windows_.bringToFront)
            windows_.bringToFront(key);
        return;
    }
    if (!windows_.open)
        return;
    openKeys_.insert(key);
    windows_.open(request, [this, key, onClose = std::move(onClose)](bool changed) {
        openKeys_.erase(key);
        if (onClose)
            onClose(changed);
    });
}

} // namespace nuvlo
