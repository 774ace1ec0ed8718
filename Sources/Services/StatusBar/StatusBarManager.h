// The status item's manager, as far as others reach the dictation widget, the panels and the
// activity-capture state it shows.
#pragma once

#include <functional>
#include <memory>

#include <boost/asio/awaitable.hpp>

#include "App/Transcription/TranscriptionWindowController.h"
#include "Services/StatusBar/StatusBarWindowCoordinator.h"

namespace nuvlo {

class StatusBarManager {
public:
    struct ActivityCaptureState {
        bool isEnabled = false;
        bool isActive = false;
    };
    // Asks the backend whether activity capture is enabled and whether it is active.
    using ActivityCaptureStateReader = std::function<boost::asio::awaitable<ActivityCaptureState>()>;

    explicit StatusBarManager(ActivityCaptureStateReader readActivityCaptureState = {});

    std::shared_ptr<TranscriptionWindowController> transcriptionController =
        std::make_shared<TranscriptionWindowController>();
    StatusBarWindowCoordinator windowCoordinator;

    // Reads the activity-capture state anew and keeps it for the menu and the icon.
    boost::asio::awaitable<void> refreshActivityCaptureState();
    const ActivityCaptureState& activityCaptureState() const { return activityCaptureState_; }
    int activityCaptureRefreshCount() const { return activityCaptureRefreshCount_; }

private:
    ActivityCaptureStateReader readActivityCaptureState_;
    ActivityCaptureState activityCaptureState_;
    int activityCaptureRefreshCount_ = 0;
};

} // namespace nuvlo
