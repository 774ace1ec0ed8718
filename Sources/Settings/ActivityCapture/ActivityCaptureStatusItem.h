// The menu bar's status item as the activity-capture pane reaches it: the application installs its
// own at launch (`Installed<ActivityCaptureStatusItem>`); until then there is no status item.
#pragma once

namespace nuvlo {

class ActivityCaptureStatusItem {
public:
    virtual ~ActivityCaptureStatusItem() = default;

    // The status menu and icon follow whether automatic capture is on. Never fails.
    virtual void updateActivityCaptureEnabledState(bool) {}
};

} // namespace nuvlo
