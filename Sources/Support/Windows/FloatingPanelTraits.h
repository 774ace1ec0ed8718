// The traits of the borderless floating panels: clear and shadowless, moved by dragging their
// background, on every Space beside full-screen windows, kept when the application deactivates,
// and working while a modal window is up.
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

} // namespace nuvlo
