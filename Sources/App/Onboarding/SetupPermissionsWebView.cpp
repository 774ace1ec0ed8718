#include "App/Onboarding/SetupPermissionsWebView.h"

#include <boost/asio/post.hpp>

#include "App/Onboarding/SetupPageHost.h"
#include "Services/Permissions/SetupPermissionsStatusEvaluator.h"
#include "App/Onboarding/SetupWindowDragAreaInstaller.h"
#include "Platform/Accessibility.h"
#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/ScreenCapture.h"
#include "Platform/ScriptInterpreter.h"
#include "Platform/WebView.h"
#include "Platform/Workspace.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIClient.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Logging/DevLogger.h"
#include "Support/SystemSettingsPrivacyPane.h"
#include "Support/RunIfSet.h"

namespace nuvlo {

namespace {

constexpr const char* permissionsViewPrefix = "[SetupPermissionsWebView] ";

void permissionsLog(void (DevLogger::*level)(std::string_view, std::optional<std::string_view>), const std::string& line)
{
    (DevLogger::shared().*level)(permissionsViewPrefix + line, SetupPageHost::logContext);
}

} // namespace

std::shared_ptr<SetupPermissionsWebView> SetupPermissionsWebView::make(APIClient& api, bool isReturningUserCheck,
                                                                       Callbacks callbacks,
                                                                       const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<SetupPermissionsWebView> view(new SetupPermissionsWebView(std::move(callbacks)));
    std::weak_ptr<SetupPermissionsWebView> weak = view;
    const boost::json::object configuration{{"apiBaseUrl", api.baseURL()},
                                            {"theme", AestheticWebPayload::themePayload()},
                                            {"fonts", AestheticWebPayload::fontPayload()},
                                            {"isReturningUserCheck", isReturningUserCheck}};
    view->page_ = SetupPageHost::make(pagePath, configuration, "SetupPermissions", options,
                                      [weak](const std::string& name, const std::optional<boost::json::object>& payload,
                                             const std::optional<std::string>&) {
                                          if (const auto self = weak.lock())
                                              self->handleSetupPermissionsMessage(name, payload);
                                      });
    SetupWindowDragAreaInstaller::install(view->webView());
    if (!view->page_->loadPage(permissionsViewPrefix))
        runIfSet(view->callbacks_.onLoadFailed);
    return view;
}

SetupPermissionsWebView::SetupPermissionsWebView(Callbacks callbacks)
    : callbacks_(std::move(callbacks))
{
}

SetupPermissionsWebView::~SetupPermissionsWebView()
{
    if (page_)
        page_->detach();
}

const std::shared_ptr<platform::WebView>& SetupPermissionsWebView::webView() const { return page_->webView(); }

void SetupPermissionsWebView::refreshAppearance() { page_->refreshAppearance(); }

void SetupPermissionsWebView::handleSetupPermissionsMessage(const std::string& name,
                                                            const std::optional<boost::json::object>& payload)
{
    const std::map<std::string, Action> windowRequests{{"restartApplication", callbacks_.onRestartRequested},
                                                       {"continueSetupAssistant", callbacks_.onContinueRequested},
                                                       {"closeSetupAssistant", callbacks_.onCloseRequested},
                                                       {"minimizeSetupAssistant", callbacks_.onMinimizeRequested},
                                                       {"collapseSetupAssistant", callbacks_.onCollapseRequested},
                                                       {"expandSetupAssistant", callbacks_.onExpandRequested}};
    if (name == "requestPermissionStatus") {
        refreshStatus();
    } else if (name == "requestPermission") {
        requestPermission(payload);
    } else if (name == "openSystemSettings") {
        const auto* kind = payload ? payload->if_contains("kind") : nullptr;
        openSystemSettings(kind && kind->is_string() ? std::optional(std::string(kind->get_string())) : std::nullopt);
    } else if (const auto request = windowRequests.find(name); request != windowRequests.end()) {
        runIfSet(request->second);
    } else {
        permissionsLog(&DevLogger::warning, "Unrecognized action: " + name);
    }
}

void SetupPermissionsWebView::requestPermission(const std::optional<boost::json::object>& payload)
{
    const auto* value = payload ? payload->if_contains("kind") : nullptr;
    if (!value || !value->is_string()) {
        permissionsLog(&DevLogger::warning, "requestPermission: missing kind");
        return;
    }
    const std::string kind(value->get_string());
    const auto& environment = platform::environment();
    if (kind == "microphone") {
        // The answer may come on any thread; the refresh runs on the main thread.
        environment.microphonePermission->requestAccess(
            [weak = weak_from_this(), executor = runtime::Runtime::current().mainExecutor()](bool) {
                boost::asio::post(executor, [weak] {
                    if (const auto self = weak.lock())
                        self->refreshStatus();
                });
            });
        return;
    }
    if (kind == "accessibility") {
        environment.accessibility->isProcessTrusted(true);
    } else if (kind == "input_monitoring") {
        openSystemSettings(kind);
    } else if (kind == "screen_recording") {
        environment.screenCapture->requestAccess();
    } else if (kind == "apple_events") {
        const auto result = environment.scriptInterpreter->run("tell application \"System Events\" to launch");
        if (result.error)
            permissionsLog(&DevLogger::warning, "Apple Events request failed: " + json::write(*result.error));
    } else {
        permissionsLog(&DevLogger::warning, "requestPermission: unrecognized kind " + kind);
        return;
    }
    refreshStatusLater();
}

void SetupPermissionsWebView::openSystemSettings(const std::optional<std::string>& kind) const
{
    const auto pane = kind ? SystemSettingsPrivacyPane::forPermissionKind(*kind) : std::nullopt;
    platform::environment().workspace->openURL(pane.value_or(SystemSettingsPrivacyPane::privacy).url());
    permissionsLog(&DevLogger::info, "Opened System Settings for " + kind.value_or("privacy"));
}

void SetupPermissionsWebView::refreshStatus()
{
    tasks_.spawn("setup permission status", [](std::weak_ptr<SetupPermissionsWebView> weak) -> boost::asio::awaitable<void> {
        const auto snapshot = SetupPermissionsStatusEvaluator::currentStatus();
        if (const auto self = weak.lock())
            self->dispatchPermissionStatus(snapshot);
        co_return;
    }(weak_from_this()));
}

void SetupPermissionsWebView::refreshStatusLater()
{
    tasks_.spawn("setup permission status later", [](std::weak_ptr<SetupPermissionsWebView> weak) -> boost::asio::awaitable<void> {
        if (!co_await runtime::sleepFor(statusRefreshDelay))
            co_return;
        if (const auto self = weak.lock())
            self->refreshStatus();
    }(weak_from_this()));
}

void SetupPermissionsWebView::dispatchPermissionStatus(const SetupPermissionsStatusSnapshot& snapshot)
{
    const boost::json::object detail{{"permissions", snapshot.bridgePayload()}};
    if (!page_->dispatchEvent("setupAssistantPermissionStatus", detail))
        permissionsLog(&DevLogger::error, "Failed to encode permission status");
}

} // namespace nuvlo
