// The traits of the borderless floating panels: clear and shadowless, moved by dragging their
// background, on every Space beside full-screen windows, kept when the application deactivates,
// and working while a modal window is up; and those of the floating page windows.
#pragma once

#include "Platform/Window.h"

namespace nuvlo {

inline platform::WindowTraits floatingPanelTraits()
{
    platform::WindowTraits traits;
    traits.hasShadow = false;
    traits.isOpaque = false;
    traits.movableByBackground = true;
    traits.hidesOnDeactivate = false;
    traits.floatingPanel = true;
    traits.becomesKeyOnlyIfNeeded = true;
    traits.worksWhenModal = true;
    traits.collectionBehavior = {.canJoinAllSpaces = true, .stationary = true, .ignoresCycle = true, .fullScreenAuxiliary = true};
    return traits;
}

// The traits of the floating page windows: kept when closed and when the application deactivates,
// moved by dragging their background, on every Space beside full-screen windows, outside the cycle.
inline platform::WindowTraits floatingPageWindowTraits(platform::WindowTraits traits, bool stationary = false)
{
    traits.releasedWhenClosed = false;
    traits.hidesOnDeactivate = false;
    traits.movableByBackground = true;
    traits.collectionBehavior = {.canJoinAllSpaces = true, .stationary = stationary, .ignoresCycle = true,
                                 .fullScreenAuxiliary = true};
    return traits;
}

} // namespace nuvlo
