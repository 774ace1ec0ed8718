#include "App/Meeting/Windows/MeetingSessionCoordinator.h"

#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Windows/CustomBorderlessWindow.h"

namespace nuvlo {

namespace {

constexpr platform::Size standaloneMeetingWindowSize{960, 680};

void setMeetingStandaloneVisible(bool visible)
{
    auto& presentation = MeetingPresentationCoordinator::shared();
    if (presentation.isStandaloneVisible == visible)
        return;
    presentation.isStandaloneVisible = visible;
    presentation.notifyObservers();
}

} // namespace

MeetingSessionCoordinator::MeetingSessionCoordinator() = default;
MeetingSessionCoordinator::~MeetingSessionCoordinator() = default;

void MeetingSessionCoordinator::showWebMeeting()
{
    showStandaloneWebMeeting();
    platform::environment().application->activate(true);
}

void MeetingSessionCoordinator::showStandaloneWebMeeting()
{
    if (!standaloneWindow_ || standaloneWindow_->isClosed()) {
        standaloneWindow_ = CustomBorderlessWindow::make(*platform::environment().windows, {{0, 0}, standaloneMeetingWindowSize});
        standaloneWindow_->center();
        windowEvents_ = standaloneWindow_->observe([](platform::WindowEvent event) {
            if (event == platform::WindowEvent::willClose)
                setMeetingStandaloneVisible(false);
        });
    }
    standaloneWindow_->makeKeyAndOrderFront();
    setMeetingStandaloneVisible(true);
}

} // namespace nuvlo
