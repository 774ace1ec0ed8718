#include "App/ProfileEditor/ProfileEditorWindowController.h"

#include <boost/asio/post.hpp>

#include "App/AgentTaskResult/AgentTaskResultPresentationRouter.h"
#include "App/ProfileEditor/ProfileEditorWebView.h"
#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

constexpr platform::Size editorWindowSize{760, 620};

} // namespace

std::shared_ptr<ProfileEditorWindowController> ProfileEditorWindowController::make(ProfileEditorRequest request,
                                                                                   Completion completion, APIClient& client,
                                                                                   WebViewOptions webViewOptions)
{
    std::shared_ptr<ProfileEditorWindowController> controller(
        new ProfileEditorWindowController(std::move(request), std::move(completion)));
    controller->build(client, webViewOptions ? webViewOptions() : WebViewBackendAccess::defaultOptions());
    return controller;
}

ProfileEditorWindowController::ProfileEditorWindowController(ProfileEditorRequest request, Completion completion)
    : request_(std::move(request))
    , completion_(std::move(completion))
{
}

ProfileEditorWindowController::~ProfileEditorWindowController() = default;

std::string ProfileEditorWindowController::title(const ProfileEditorRequest& request)
{
    switch (request.mode) {
    case ProfileEditorRequest::Mode::memoryFile: return "Edit " + request.item;
    case ProfileEditorRequest::Mode::skill: return "Edit Skill";
    case ProfileEditorRequest::Mode::memoryProposal: return "Review Memory";
    case ProfileEditorRequest::Mode::skillCandidate: return "Review Skill";
    }
    return "";
}

void ProfileEditorWindowController::build(APIClient& client, const NuvloWebViewConfigurationFactory::Options& options)
{
    auto& windows = *platform::environment().windows;
    window_ = CustomBorderlessWindow::make(windows, {{0, 0}, editorWindowSize});
    configureCustomChromeWindow(window_, title(request_), false);
    WebKitWindowChromeAppearance::apply(window_);
    window_->center();
    std::weak_ptr<ProfileEditorWindowController> weak = weak_from_this();
    windowEvents_ = window_->observe([weak](platform::WindowEvent event) {
        auto self = weak.lock();
        if (self && event == platform::WindowEvent::willClose)
            self->finish(false);
    });
    ProfileEditorWebView::Actions actions{
        .onClosed = [weak](bool changed) {
            if (auto self = weak.lock())
                self->finish(changed);
        },
        .onMinimize = [weak] {
            if (auto self = weak.lock(); self && self->window_)
                self->window_->miniaturize();
        },
        .onOpenSourceTask = [](const std::string& taskId) {
            AgentTaskResultPresentationRouter::showExistingAgentTask(taskId);
            platform::environment().application->activate(true);
        }};
    page_ = ProfileEditorWebView::make(request_, std::move(actions), client, options);
    const auto& view = page_->webView();
    view->setFrame({{0, 0}, editorWindowSize});
    view->setAutoresizing({true, true});
    window_->addWebView(view);
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window_);
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    page_->loadContent();
}

void ProfileEditorWindowController::show()
{
    if (!window_)
        return;
    window_->makeKeyAndOrderFront();
    platform::environment().application->activate(true);
}

void ProfileEditorWindowController::refreshAppearance()
{
    if (page_)
        page_->sendThemeChanged();
}

void ProfileEditorWindowController::finish(bool changed)
{
    if (didComplete_)
        return;
    didComplete_ = true;
    // The completion may let go of this controller while its page's message is still unwinding.
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [keep = shared_from_this()] {});
    if (auto completion = std::exchange(completion_, nullptr))
        completion(changed);
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    if (auto shortcuts = std::exchange(keyboardShortcuts_, nullptr))
        shortcuts->cleanup();
    page_->detach();
    windowEvents_ = {};
    if (window_ && !window_->isClosed())
        window_->close();
}

} // namespace nuvlo
