// The program's global hot keys. This much is what dictation reads and writes: the transcription
// hot key's suppression and gesture bookkeeping, and the bindings in force. Main thread only.
#pragma once

#include <map>
#include <string>

#include "Services/Hotkeys/HotkeyBinding.h"
#include "Services/Hotkeys/TranscriptionHotkeyGestureState.h"

namespace nuvlo {

class HotkeyService {
public:
    static HotkeyService& shared();

    // While true, presses of the transcription hot key only clear its gesture.
    bool isTranscriptionHotkeySuppressed = false;
    TranscriptionHotkeyGestureState transcriptionHotkeyGestureState;
    // Action key ("transcribe_audio", "agentTask", …) → the binding configured for it.
    std::map<std::string, HotkeyBinding> hotkeyBindings;
};

} // namespace nuvlo
