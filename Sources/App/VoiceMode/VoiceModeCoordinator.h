// Voice mode's one coordinator, as far as the termination stops it. There are no audio devices
// on this platform, so it never holds a transport or a reconnect task.
#pragma once

namespace nuvlo {

class VoiceModeCoordinator {
public:
    static VoiceModeCoordinator& shared();

    // Whether the user wants voice mode running.
    bool wantsToRun = false;

    // Clears the wish to run; cannot fail.
    void stopForTermination() { wantsToRun = false; }
};

} // namespace nuvlo
