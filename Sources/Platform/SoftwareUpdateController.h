// The software-update framework's standard updater controller. No such framework exists on this
// platform: the updater starts nothing and a check for updates finds nothing.
#pragma once

namespace nuvlo::platform {

class SoftwareUpdateController {
public:
    explicit SoftwareUpdateController(bool startingUpdater)
        : updaterStarted_(startingUpdater)
    {
    }

    bool updaterStarted() const { return updaterStarted_; }
    void checkForUpdates() {}

private:
    bool updaterStarted_;
};

} // namespace nuvlo::platform
