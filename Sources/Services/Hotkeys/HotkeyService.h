// The program's global hot keys. This much is what dictation and the launch read and write: the
// transcription hot key's suppression and gesture bookkeeping, the bindings in force, whether hot
// keys are on, and their first configuration once the backend answers. Main thread only.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "Platform/Runtime/Observable.h"
#include "Services/Hotkeys/HotkeyBinding.h"
#include "Services/Hotkeys/TranscriptionHotkeyGestureState.h"

namespace nuvlo {

class HotkeyService {
public:
    // Posted, with no user information, whenever hot keys are switched or configured.
    static constexpr std::string_view stateChangedNotification = "HotkeyStateChanged";

    static HotkeyService& shared();

    // While true, presses of the transcription hot key only clear its gesture.
    bool isTranscriptionHotkeySuppressed = false;
    TranscriptionHotkeyGestureState transcriptionHotkeyGestureState;
    // Action key ("transcribe_audio", "agentTask", …) → the binding configured for it.
    std::map<std::string, HotkeyBinding> hotkeyBindings;

    runtime::Observable<bool> isEnabled{false};
    // Set while a launch task waits for the backend to configure the hot keys, so that a second
    // one does not configure them again meanwhile.
    bool isAwaitingBackendToConfigureHotkeys = false;

    // Flips `isEnabled` and posts the state change.
    void toggleHotkeys();
    // The first configuration: loads the bindings and registers the hot keys; does not fail.
    boost::asio::awaitable<void> configureInitialHotkeys();
};

} // namespace nuvlo
