// The Dock icon: the bundle's "DockIcon.png" (finished circular artwork) replaces the bundle icon
// for the rest of the process; without it the bundle icon stays. Main thread, once at launch.
#pragma once

namespace nuvlo {

struct RuntimeDockIcon {
    // True when the image was applied.
    static bool applyRuntimeCircularDockIcon();
};

} // namespace nuvlo
