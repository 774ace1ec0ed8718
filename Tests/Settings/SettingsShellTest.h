// The settings window over the client against the stand-in backend, with a headless platform:
// the test plays the settings page (posting from its main frame and reading the events sent to
// each pane's page object), the user (alerts, colour panel, keys) and the system (screens).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <boost/json/object.hpp>

#include "Models/AppearanceSettings.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Settings/Shell/SettingsShellWindowController.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {

class SettingsShellTest : public BackendClientTest {
protected:
    SettingsShellTest();
    ~SettingsShellTest() override;

    // The window's options: the test's credentials and client, the bundle's resources trusted.
    NuvloWebViewConfigurationFactory::Options webViewOptions();
    // Made on first use, with the appearance cache holding `cachedAppearance`, and the backend too
    // unless the test gave it an appearance of its own.
    SettingsShellWindowController& shell();
    // The event socket the window's history pane follows: over the test's client, unconnected.
    std::shared_ptr<WebSocketService> eventSocket();

    // The settings web view of the latest build.
    std::shared_ptr<platform::headless::HeadlessWebView> webView() const;
    // "file://…/SettingsWebAssets/src/entries/appearance-settings.html" in the bundle's resources.
    std::string pageURL() const;
    // The page posts `body` to `handler` from its main frame; the main executor then runs.
    void post(std::string_view handler, boost::json::object body);
    // The page's ready message to `handler`, protocol version 1.
    void ready(std::string_view handler);
    // The events sent to `window.<pageObject>.onEvent` since the last call, in order; the theme
    // pushes every appearance change brings ("themeChanged") are left out.
    std::vector<boost::json::object> takeEvents(std::string_view pageObject);
    // The arguments of every other page call since the last call, by script.
    std::vector<std::pair<std::string, boost::json::object>> takeCalls(std::string_view script);
    // Lets tasks, the network and the stand-in run until nothing moves; virtual time moves too.
    void drive();
    // The registered handler names of the latest web view, in name order.
    std::vector<std::string> handlerNames() const;

    std::unique_ptr<platform::headless::HeadlessPlatform> platform;
    AppearanceSettings cachedAppearance;

private:
    std::shared_ptr<WebSocketService> eventSocket_;
    std::shared_ptr<SettingsShellWindowController> shell_;
};

} // namespace nuvlo::testing
