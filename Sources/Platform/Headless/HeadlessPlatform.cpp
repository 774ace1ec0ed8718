#include "Platform/Headless/HeadlessPlatform.h"

namespace nuvlo::platform::headless {

HeadlessPlatform::HeadlessPlatform(std::shared_ptr<HeadlessBundle> bundle)
    : application(std::make_shared<HeadlessApplication>())
    , menus(std::make_shared<HeadlessMenuFactory>())
    , windows(std::make_shared<HeadlessWindowServer>())
    , webViews(std::make_shared<HeadlessWebViewFactory>())
    , alerts(std::make_shared<HeadlessAlertFactory>())
    , pasteboard(std::make_shared<HeadlessPasteboard>())
    , workspace(std::make_shared<HeadlessWorkspace>())
    , mainBundle(std::move(bundle))
    , processes(std::make_shared<HeadlessProcessLauncher>())
    , keyEvents(std::make_shared<HeadlessKeyEvents>())
    , notifications(std::make_shared<NotificationCenter>())
{
}

std::shared_ptr<PlatformEnvironment> HeadlessPlatform::environment() const
{
    auto environment = std::make_shared<PlatformEnvironment>();
    environment->application = application;
    environment->menus = menus;
    environment->windows = windows;
    environment->webViews = webViews;
    environment->alerts = alerts;
    environment->pasteboard = pasteboard;
    environment->workspace = workspace;
    environment->mainBundle = mainBundle;
    environment->processes = processes;
    environment->keyEvents = keyEvents;
    environment->notifications = notifications;
    return environment;
}

} // namespace nuvlo::platform::headless
