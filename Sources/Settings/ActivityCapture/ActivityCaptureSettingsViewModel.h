// The activity-capture pane's state. Made once by the settings window; the pane fills it in.
#pragma once

namespace nuvlo {

class ActivityCaptureSettingsViewModel {
public:
    // The pane is no longer shown: its status timer and progress poll stop; none runs yet.
    void onViewDisappear() {}
};

} // namespace nuvlo
