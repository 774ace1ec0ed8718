// The shortcut capture of the hot-key pane: while it runs, a key monitor records the next key
// combination and the registered hot keys are suspended.
#pragma once

namespace nuvlo {

class HotkeyRecordingCapture {
public:
    static HotkeyRecordingCapture& shared()
    {
        static HotkeyRecordingCapture capture;
        return capture;
    }

    // Ends a running capture; nothing runs until the hot-key pane starts one.
    void cancelCapture() {}
};

} // namespace nuvlo
