#include "App/Onboarding/SetupAssistantWebView.h"

#include "App/Onboarding/SetupAssistantLinkPolicy.h"
#include "App/Onboarding/SetupPageHost.h"
#include "App/Onboarding/SetupWindowDragAreaInstaller.h"
#include "App/ProblemReport/ProblemReportService.h"
#include "Platform/Application.h"
#include "Platform/ContentTypes.h"
#include "Platform/FilePanels.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/WebView.h"
#include "Platform/Workspace.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/Connections/ConnectionSignInAPI.h"
#include "Services/APIClient/Connections/ToolConnectionsAPI.h"
#include "Settings/HotkeyManagement/SystemShortcutConflictDetector.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Base64.h"
#include "Support/Logging/DevLogger.h"
#include "Support/SystemSettingsPrivacyPane.h"
#include "Support/TextChecks.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/WebFileInputPanel.h"
#include "Support/Windows/FilePanelPresentation.h"
#include "Support/RunIfSet.h"

namespace nuvlo {

namespace {

constexpr const char* setupViewPrefix = "[SetupAssistantWebView] ";
// The modal-panel window level.
constexpr int modalPanelLevel = 8;

std::optional<std::string> setupPayloadText(const std::optional<boost::json::object>& payload, std::string_view key)
{
    return payload ? json::stringMember(*payload, key) : std::nullopt;
}

} // namespace

const std::vector<std::string>& SetupAssistantWebView::suppliedActionNames()
{
    static const std::vector<std::string> names{
        "openConnectionAuth", "launchAgentTaskOffer", "launchAssistantSessionOffer", "setupAccountLogin",
        "setupAccountSignup", "setupAccountGoogleSignIn", "setupAccountRefresh", "evaluateSetupHotkeys",
        "applySetupHotkey", "resolveSetupHotkeys", "captureSetupHotkey", "cancelSetupHotkeyCapture"};
    return names;
}

boost::json::object SetupAssistantWebView::pageConfiguration(APIClient& api)
{
    boost::json::array conflicts;
    for (auto& conflict : SystemShortcutConflictDetector::defaultHotkeyConflictPayloads())
        conflicts.emplace_back(std::move(conflict));
    return {{"apiBaseUrl", api.baseURL()},
            {"theme", AestheticWebPayload::themePayload()},
            {"fonts", AestheticWebPayload::fontPayload()},
            {"systemShortcutConflicts", std::move(conflicts)}};
}

std::shared_ptr<SetupAssistantWebView> SetupAssistantWebView::make(APIClient& api, Callbacks callbacks,
                                                                   const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<SetupAssistantWebView> view(new SetupAssistantWebView(api, std::move(callbacks)));
    std::weak_ptr<SetupAssistantWebView> weak = view;
    view->page_ = SetupPageHost::make(
        pagePath, pageConfiguration(api), "SetupAssistant", options,
        [weak](const std::string& name, const std::optional<boost::json::object>& payload,
               const std::optional<std::string>& requestId) {
            if (const auto self = weak.lock())
                self->handleSetupAssistantMessage(name, payload, requestId);
        });
    const auto& webView = view->webView();
    webView->setNavigationPolicyDecider([weak](const platform::NavigationAction& action) {
        const auto self = weak.lock();
        return self ? self->decidePolicy(action) : platform::NavigationPolicy::cancel;
    });
    webView->setNewWindowRequestHandler([weak](const platform::NavigationAction& action) {
        if (const auto self = weak.lock())
            self->handleNewWindowRequest(action);
    });
    webView->setFileInputHandler([weak](const platform::OpenPanelParameters& parameters, platform::FileInputCompletion done) {
        const auto self = weak.lock();
        if (!self) {
            done(std::nullopt);
            return;
        }
        WebFileInputPanel::present(parameters, *self->webView(), std::move(done));
    });
    SetupWindowDragAreaInstaller::install(webView);
    view->page_->loadPage(setupViewPrefix);
    return view;
}

SetupAssistantWebView::SetupAssistantWebView(APIClient& api, Callbacks callbacks)
    : api_(api)
    , callbacks_(std::move(callbacks))
{
}

SetupAssistantWebView::~SetupAssistantWebView() { close(); }

void SetupAssistantWebView::close()
{
    if (closed_)
        return;
    closed_ = true;
    tasks_.close();
    for (const auto& ending : std::exchange(endings_, {}))
        ending();
    if (page_)
        page_->detach();
}

void SetupAssistantWebView::endWithPage(std::function<void()> ending)
{
    if (closed_)
        ending();
    else
        endings_.push_back(std::move(ending));
}

void SetupAssistantWebView::answer(const std::weak_ptr<SetupAssistantWebView>& page, const std::optional<std::string>& requestId,
                                   const std::string& status, const std::string& message, const boost::json::object& resultPayload)
{
    if (const auto open = page.lock())
        open->dispatchActionResult(requestId, status, message, resultPayload);
}

const std::shared_ptr<platform::WebView>& SetupAssistantWebView::webView() const { return page_->webView(); }

void SetupAssistantWebView::refreshAppearance() { page_->refreshAppearance(); }

void SetupAssistantWebView::dispatchActionResult(const std::optional<std::string>& requestId, const std::string& status,
                                                 const std::string& message, const boost::json::object& resultPayload)
{
    if (!requestId || closed_)
        return;
    const boost::json::object detail{
        {"requestId", *requestId}, {"status", status}, {"message", message}, {"resultPayload", resultPayload}};
    if (!page_->dispatchEvent("setupAssistantActionResult", detail))
        DevLogger::shared().warning(std::string(setupViewPrefix) + "Failed to encode setup action result",
                                    SetupPageHost::logContext);
}

void SetupAssistantWebView::handleSetupAssistantMessage(const std::string& name,
                                                        const std::optional<boost::json::object>& payload,
                                                        const std::optional<std::string>& requestId)
{
    if (closed_)
        return;
    const std::map<std::string, Action> windowRequests{
        {"restartApplication", callbacks_.onRestartRequested},
        {"closeSetupAssistant", callbacks_.onCloseRequested},
        {"minimizeSetupAssistant", callbacks_.onMinimizeRequested},
        {"collapseSetupAssistant", callbacks_.onCollapseRequested},
        {"expandSetupAssistant", callbacks_.onExpandRequested},
        {"growSetupAssistantForConversation", callbacks_.onGrowForConversationRequested}};
    if (name == "setupAssistantReady") {
        DevLogger::shared().info(std::string(setupViewPrefix) + "Web UI ready", SetupPageHost::logContext);
    } else if (name == "openSystemSettings") {
        openSystemSettings(payload);
    } else if (const auto request = windowRequests.find(name); request != windowRequests.end()) {
        runIfSet(request->second);
    } else if (name == "reportProblem" || name == "showDiagnosticLogs") {
        reportProblem(payload, name == "reportProblem");
    } else if (name == "saveSetupReferencePdf") {
        saveSetupReferencePdf(payload, requestId);
    } else if (std::ranges::find(suppliedActionNames(), name) != suppliedActionNames().end()) {
        if (const auto action = suppliedActions.find(name); action != suppliedActions.end() && action->second)
            action->second(*this, payload, requestId);
    } else {
        DevLogger::shared().warning(std::string(setupViewPrefix) + "Unknown bridge action: " + name, SetupPageHost::logContext);
    }
}

void SetupAssistantWebView::openSystemSettings(const std::optional<boost::json::object>& payload) const
{
    // The privacy section's overview whatever the page names.
    platform::environment().workspace->openURL(SystemSettingsPrivacyPane(SystemSettingsPrivacyPane::privacy).url());
    DevLogger::shared().info(std::string(setupViewPrefix) + "Opened System Settings for "
                                 + setupPayloadText(payload, "kind").value_or("privacy"),
                             SetupPageHost::logContext);
}

void SetupAssistantWebView::reportProblem(const std::optional<boost::json::object>& payload, bool openReport)
{
    auto source = setupPayloadText(payload, "source").value_or("setup_assistant");
    auto detail = setupPayloadText(payload, "detail");
    tasks_.spawn("setup problem report",
                 ProblemReportService::report(std::move(source), std::move(detail), openReport, ProblemReportDestination::mail,
                                              api_, *platform::environment().workspace));
}

void SetupAssistantWebView::saveSetupReferencePdf(const std::optional<boost::json::object>& payload,
                                                  const std::optional<std::string>& requestId)
{
    const auto encoded = setupPayloadText(payload, "base64Pdf");
    auto bytes = encoded ? base64Decoded(*encoded) : std::nullopt;
    if (!bytes) {
        dispatchActionResult(requestId, "failed", "I couldn't prepare that setup reference PDF.");
        return;
    }
    auto name = std::string(trimmingWhiteSpace(setupPayloadText(payload, "suggestedFilename").value_or("")));
    if (name.empty())
        name = referencePdfFallbackName;
    const auto& environment = platform::environment();
    auto panel = environment.filePanels->makeSavePanel();
    FilePanelPresentation::applyNuvloThemedAppearance(*panel);
    panel->setAllowedContentTypes({platform::ContentTypes::forFilenameExtension("pdf").value_or("com.adobe.pdf")});
    panel->setNameFieldStringValue(std::move(name));
    panel->setLevel(modalPanelLevel);
    environment.application->activate(true);
    std::weak_ptr<SetupAssistantWebView> weak = weak_from_this();
    // The completion keeps the panel until the user is done.
    panel->begin([weak, shown = panel, bytes = std::move(*bytes), requestId](platform::ModalResponse response) {
        const auto self = weak.lock();
        if (!self)
            return;
        const auto urls = shown->urls();
        const auto path = response == platform::modalResponseOK && !urls.empty() ? FileURL::path(urls.front()) : std::nullopt;
        if (!path) {
            self->dispatchActionResult(requestId, "executed", "Save canceled.", {{"saved", false}});
            return;
        }
        const auto written = platform::environment().fileSystem->writeFile(*path, bytes, platform::WriteMode::atomic);
        if (!written) {
            const auto& reason = written.error().description;
            DevLogger::shared().error(std::string(setupViewPrefix) + "Failed to save setup reference PDF: " + reason,
                                      SetupPageHost::logContext);
            self->dispatchActionResult(requestId, "failed", "I couldn't save that PDF: " + reason);
            return;
        }
        self->dispatchActionResult(requestId, "executed", "PDF saved.", {{"saved", true}, {"path", *path}});
    });
    panel->setLevel(modalPanelLevel);
}

void SetupAssistantWebView::openOutside(const std::string& url) const
{
    if (const auto allowed = SetupAssistantLinkPolicy::externalURLToOpen(url))
        platform::environment().workspace->openURL(*allowed);
}

platform::NavigationPolicy SetupAssistantWebView::decidePolicy(const platform::NavigationAction& action) const
{
    if (action.type != platform::NavigationAction::Type::linkActivated)
        return platform::NavigationPolicy::allow;
    openOutside(action.url);
    return platform::NavigationPolicy::cancel;
}

void SetupAssistantWebView::handleNewWindowRequest(const platform::NavigationAction& action) const { openOutside(action.url); }

boost::asio::awaitable<void> SetupAssistantWebView::pollGitHubDeviceFlow(APIClient& api, std::string deviceCode,
                                                                         std::int64_t initialInterval)
{
    const auto state = co_await boost::asio::this_coro::cancellation_state;
    if (state.cancelled() != boost::asio::cancellation_type::none)
        co_return;
    auto wait = gitHubDeviceFlowWait(initialInterval);
    for (;;) {
        // A wait cut short still sends the poll: the cancellation is cleared for it, and remembered
        // so that a "pending" answer ends the loop.
        const bool waited = co_await runtime::sleepFor(wait);
        if (!waited)
            co_await boost::asio::this_coro::reset_cancellation_state();
        GitHubDeviceFlowPollResponse answer;
        try {
            auto code = deviceCode;
            answer = co_await nuvlo::pollGitHubDeviceFlow(api, std::move(code));
        } catch (const std::exception& error) {
            DevLogger::shared().error(std::string(setupViewPrefix) + "GitHub device flow polling failed: " + error.what(),
                                      SetupPageHost::logContext);
            co_return;
        }
        if (answer.status == "pending") {
            if (answer.interval)
                wait = gitHubDeviceFlowWait(*answer.interval);
            if (!waited || (co_await boost::asio::this_coro::cancellation_state).cancelled() != boost::asio::cancellation_type::none)
                co_return;
            continue;
        }
        if (answer.status == "ok" && answer.connection) {
            try {
                auto id = answer.connection->id;
                co_await refreshMCPTools(api, std::move(id));
            } catch (const std::exception&) {
                // The connection stands; its tools show at the next refresh.
            }
        }
        co_return;
    }
}

} // namespace nuvlo
