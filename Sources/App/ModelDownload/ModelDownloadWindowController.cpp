#include "App/ModelDownload/ModelDownloadWindowController.h"

#include <boost/asio/post.hpp>

#include "App/ModelDownload/ModelDownloadMiniPanelTheme.h"
#include "App/ModelDownload/ModelDownloadMiniPanelWebView.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/ModelManagement/ModelManagementAPI.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/BlueprintRevealVisibilityReporter.h"
#include "Support/Windows/FloatingPanelTraits.h"

namespace nuvlo {

namespace {

// (type, variant) of "<type>-<variant>"; none without a "-".
std::optional<std::pair<std::string, std::string>> splitDownloadModelId(const std::string& modelId)
{
    const auto dash = modelId.find('-');
    if (dash == std::string::npos)
        return std::nullopt;
    return std::pair(modelId.substr(0, dash), modelId.substr(dash + 1));
}

} // namespace

ModelDownloadWindowController::ModelDownloadWindowController(APIClient& client, WebViewOptions webViewOptions)
    : client_(client)
    , webViewOptions_(webViewOptions ? std::move(webViewOptions) : WebViewOptions(WebViewBackendAccess::defaultOptions))
{
}

ModelDownloadWindowController::~ModelDownloadWindowController()
{
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    tasks_.close();
}

void ModelDownloadWindowController::show()
{
    if (!panel_)
        buildPanel();
    panel_->orderFront();
}

void ModelDownloadWindowController::buildPanel()
{
    auto& windows = *platform::environment().windows;
    platform::WindowStyle style;
    style.isPanel = true;
    style.borderless = true;
    style.nonactivating = true;
    style.canBecomeMain = false;
    auto panel = windows.makeWindow({{0, 0}, panelSize}, style);
    panel->setTitle("Model Downloads");
    panel->setLevel(platform::WindowLevel::floating);
    panel->setTraits(floatingPanelTraits());
    panel->setBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    panel->setShouldCloseHandler([weak = weak_from_this()] {
        const auto self = weak.lock();
        return self ? self->windowShouldClose() : false;
    });
    if (!BlueprintRevealVisibilityReporter::installedReporter(*panel))
        BlueprintRevealVisibilityReporter::attach(panel);

    webViewHost_ = ModelDownloadMiniPanelWebView::make(panelSize, webViewOptions_());
    installHostActions();
    panel->addWebView(webViewHost_->webView());
    // The borderless look: clear, shadowless, with rounded corners that clip the page.
    const auto content = panel->contentView();
    content->setWantsLayer(true);
    content->layer().cornerRadius = cornerRadius;
    content->layer().masksToBounds = true;

    panel_ = std::move(panel);
    positionBottomRight();
    hasLoadedContent_ = false;
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
}

void ModelDownloadWindowController::installHostActions()
{
    using Self = ModelDownloadWindowController;
    webViewHost_->isKnownModelId = [weak = weak_from_this()](const std::string& modelId) {
        const auto self = weak.lock();
        return self && std::any_of(self->latestEntries_.begin(), self->latestEntries_.end(),
                                   [&](const auto& entry) { return entry.modelId == modelId; });
    };
    webViewHost_->onRendererReady = [] {};
    webViewHost_->onDismiss = weakly([](Self& self) { self.dismiss(); });
    webViewHost_->onRetryModel = weakly([](Self& self, const std::string& modelId) { self.retryDownload(modelId); });
    webViewHost_->onCancelModel = weakly([](Self& self, const std::string& modelId) { self.cancelDownload(modelId); });
    webViewHost_->onResizeRequested = weakly([](Self& self, platform::Size size) { self.resize(size); });
    // Without its page the panel stays as it is until dismissed.
    webViewHost_->onNavigationFailed = [] {};
}

void ModelDownloadWindowController::positionBottomRight()
{
    auto& windows = *platform::environment().windows;
    const auto pointer = windows.mouseLocation();
    std::optional<platform::Screen> target;
    for (const auto& screen : windows.screens())
        if (screen.frame.contains(pointer)) {
            target = screen;
            break;
        }
    if (!target)
        target = windows.mainScreen();
    const auto size = panel_->frame().size;
    if (!target) {
        panel_->setFrame({{-size.width / 2, -size.height / 2}, size});
        return;
    }
    const auto& visible = target->visibleFrame;
    panel_->setFrame({{visible.maxX() - size.width - screenInset, visible.minY() + screenInset}, size});
}

void ModelDownloadWindowController::resize(platform::Size requested)
{
    if (!panel_)
        return;
    const platform::Size size{requested.width + resizePadding, requested.height + resizePadding};
    const auto frame = panel_->frame();
    const bool visible = panel_->isVisible();
    const bool animate = visible && (hasResizedSincePanelCreated_ || !AestheticSystem::user().blueprintReveal);
    panel_->setFrame({{frame.maxX() - size.width, frame.minY()}, size}, animate);
    hasResizedSincePanelCreated_ = true;
}

void ModelDownloadWindowController::apply(std::vector<ModelDownloadActivityEntry> entries)
{
    latestEntries_ = std::move(entries);
    auto next = snapshot(latestEntries_);
    if (!webViewHost_)
        return;
    if (!hasLoadedContent_) {
        webViewHost_->loadContent(std::move(next));
        hasLoadedContent_ = true;
        return;
    }
    webViewHost_->sendSnapshot(next);
}

ModelDownloadPanelSnapshot ModelDownloadWindowController::snapshot(const std::vector<ModelDownloadActivityEntry>& entries)
{
    return ModelDownloadPanelSnapshot::from(entries, appIconDataUrl());
}

const std::optional<std::string>& ModelDownloadWindowController::appIconDataUrl()
{
    if (!appIconDataUrl_)
        appIconDataUrl_ = ModelDownloadMiniPanelTheme::appIconDataUrl();
    return *appIconDataUrl_;
}

void ModelDownloadWindowController::dismiss()
{
    if (!panel_)
        return;
    // A show() meanwhile brings the fading panel forward; the fade's end still takes it away.
    panel_->animateAlpha(0, fadeDuration, [weak = weak_from_this(), faded = std::weak_ptr(panel_)] {
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak, faded] {
            const auto self = weak.lock();
            const auto panel = faded.lock();
            if (!self || !panel || self->panel_ != panel)
                return;
            panel->orderOut();
            self->cleanup();
        });
    });
}

bool ModelDownloadWindowController::windowShouldClose()
{
    dismiss();
    return false;
}

void ModelDownloadWindowController::refreshAppearance()
{
    if (webViewHost_)
        webViewHost_->sendThemeChanged();
}

void ModelDownloadWindowController::cleanup()
{
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    if (webViewHost_)
        webViewHost_->tearDown();
    webViewHost_.reset();
    if (panel_) {
        panel_->setShouldCloseHandler({});
        panel_->close();
    }
    panel_.reset();
    latestEntries_.clear();
    hasLoadedContent_ = false;
    hasResizedSincePanelCreated_ = false;
}

void ModelDownloadWindowController::cancelDownload(const std::string& modelId) { sendModelRequest(modelId, false); }

void ModelDownloadWindowController::retryDownload(const std::string& modelId) { sendModelRequest(modelId, true); }

void ModelDownloadWindowController::sendModelRequest(const std::string& modelId, bool retry)
{
    const auto model = splitDownloadModelId(modelId);
    if (!model)
        return;
    tasks_.spawn(retry ? "download panel retry" : "download panel cancel",
                 [](APIClient& client, std::string type, std::string variant, bool retry) -> boost::asio::awaitable<void> {
                     try {
                         if (retry)
                             co_await startModelDownload(client, type, variant);
                         else
                             co_await cancelModelDownload(client, type, variant);
                     } catch (const std::exception&) {
                         // The next poll shows what the backend did.
                     }
                 }(client_, model->first, model->second, retry));
}

} // namespace nuvlo
