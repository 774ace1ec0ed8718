// The meeting session shared by every copy of the meeting interface: its view model once a session
// exists, and the standalone meeting window. Main thread only.
#pragma once

#include <memory>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo::meeting {
class LiveTranscriptionViewModel;
}

namespace nuvlo {

class MeetingSessionCoordinator {
public:
    MeetingSessionCoordinator();
    ~MeetingSessionCoordinator();

    // None until a session exists.
    std::shared_ptr<meeting::LiveTranscriptionViewModel> viewModel;

    // The standalone window, then the application to the front.
    void showWebMeeting();
    // Makes the standalone window (again once closed) and shows it; it counts as visible until it closes.
    void showStandaloneWebMeeting();
    const std::shared_ptr<platform::Window>& standaloneWindow() const { return standaloneWindow_; }

private:
    std::shared_ptr<platform::Window> standaloneWindow_;
    runtime::Subscription windowEvents_;
};

} // namespace nuvlo
