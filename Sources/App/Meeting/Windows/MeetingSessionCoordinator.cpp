#include "App/Meeting/Windows/MeetingSessionCoordinator.h"

#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Support/Windows/CustomBorderlessWindow.h"

namespace nuvlo {

namespace {

constexpr platform::Size standaloneMeetingWindowSize{960, 680};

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
    if (!standaloneWindow_) {
        standaloneWindow_ = CustomBorderlessWindow::make(*platform::environment().windows, {{0, 0}, standaloneMeetingWindowSize});
        standaloneWindow_->center();
    }
    standaloneWindow_->makeKeyAndOrderFront();
    auto& presentation = MeetingPresentationCoordinator::shared();
    if (!presentation.isStandaloneVisible) {
        presentation.isStandaloneVisible = true;
        presentation.notifyObservers();
    }
}

} // namespace nuvlo
