#include "App/Transcription/AudioFileUploadWindowController.h"

#include "App/Transcription/AudioFileUploadBridgeController.h"
#include "App/Transcription/AudioFileUploadViewModel.h"
#include "App/Transcription/AudioFileUploadWebView.h"
#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/CustomBorderlessWindow.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowCollapseController.h"
#include "Support/Windows/WindowDragAreaView.h"
#include "Support/Windows/WindowKeyboardShortcuts.h"

namespace nuvlo {

namespace {

constexpr platform::Size contentSize{600, 560};
constexpr platform::Size minimumContentSize{520, 480};
constexpr platform::Size compactSize{300, 64};
constexpr double dragAreaHeight = 48;
constexpr double dragAreaLeadingInteractiveWidth = 84;

} // namespace

std::shared_ptr<AudioFileUploadWindowController>& AudioFileUploadWindowController::retainedInstance()
{
    static std::shared_ptr<AudioFileUploadWindowController> instance;
    return instance;
}

void AudioFileUploadWindowController::show(APIClient* client)
{
    auto& application = *platform::environment().application;
    if (const auto& open = retainedInstance(); open && open->host_.isOpen()) {
        open->host_.window()->makeKeyAndOrderFront();
        application.activate(true);
        return;
    }
    auto& windows = *platform::environment().windows;
    auto window = CustomBorderlessWindow::make(windows, {{0, 0}, contentSize});
    configureCustomChromeWindow(window, "Upload Audio File", true);
    auto limits = window->sizeLimits();
    limits.contentMinSize = minimumContentSize;
    window->setSizeLimits(limits);
    if (const auto screen = windows.mainScreen()) {
        const auto& frame = screen->frame;
        window->setFrame({{frame.midX() - contentSize.width / 2, frame.midY() - contentSize.height / 2}, contentSize});
    }
    auto controller = std::make_shared<AudioFileUploadWindowController>();
    retainedInstance() = controller;
    controller->build(window, client);
    window->makeKeyAndOrderFront();
    application.activate(true);
}

AudioFileUploadWindowController::~AudioFileUploadWindowController() = default;

void AudioFileUploadWindowController::build(std::shared_ptr<platform::Window> window, APIClient* client)
{
    host_.open(window, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->windowWillClose();
    });
    auto viewModel = AudioFileUploadViewModel::make(client);
    webView_ = AudioFileUploadWebView::make();
    const auto& view = webView_->webView();
    view->setFrame({{0, 0}, contentSize});
    view->setAutoresizing({true, true});
    window->addWebView(view);
    WebKitWindowChromeAppearance::apply(window);
    // The strip's first points stay with the page's controls; the rest drags the window.
    auto dragArea = std::make_shared<WindowDragAreaView>(
        platform::Rect{{0, contentSize.height - dragAreaHeight}, {contentSize.width, dragAreaHeight}},
        dragAreaLeadingInteractiveWidth, 0);
    dragArea->setAutoresizing({true, false});
    view->addSubview(std::move(dragArea));
    keyboardShortcuts_ = std::make_unique<WindowKeyboardShortcuts>(window);
    collapseController_ = std::make_shared<WindowCollapseController>(window, compactSize, contentSize);
    bridgeController_ = AudioFileUploadBridgeController::make(viewModel, webView_, window, collapseController_, client);
    std::weak_ptr<AudioFileUploadBridgeController> weakBridge = bridgeController_;
    webView_->onIntent = [weakBridge](const boost::json::object& intent) {
        if (auto bridge = weakBridge.lock())
            bridge->handle(intent);
    };
    webView_->onReady = [weakBridge] {
        if (auto bridge = weakBridge.lock())
            bridge->sendInitialSnapshot();
    };
    webView_->loadContent();
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
}

void AudioFileUploadWindowController::refreshAppearance()
{
    if (!bridgeController_ || !webView_)
        return;
    auto theme = AestheticWebPayload::themePayload();
    theme["fonts"] = AestheticWebPayload::fontPayload();
    webView_->sendInit(std::move(theme));
}

void AudioFileUploadWindowController::windowWillClose()
{
    if (auto host = std::exchange(webView_, nullptr))
        host->tearDown();
    bridgeController_.reset();
    if (auto shortcuts = std::exchange(keyboardShortcuts_, nullptr))
        shortcuts->cleanup();
    collapseController_.reset();
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    // The window's observer holds the controller until this call returns.
    if (retainedInstance().get() == this)
        retainedInstance().reset();
}

} // namespace nuvlo
