#include "Services/Hotkeys/TranscriptionHotkeyGestureState.h"

namespace nuvlo {

bool TranscriptionHotkeyGestureState::consumeDeferredStop(const GestureID& id)
{
    if (!ownedStartGesture || ownedStartGesture->id != id || !ownedStartGesture->hasDeferredStop)
        return false;
    ownedStartGesture.reset();
    return true;
}

} // namespace nuvlo
