#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWindowController.h"

#include <algorithm>

#include "App/MeetingDetectedMiniPanel/MeetingDetectedMiniPanelWebView.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AppearanceRefreshCoordinator.h"
#include "Support/Windows/MiniPanelWindow.h"
#include "Support/Windows/PageGivenSize.h"
#include "Support/Windows/WebKitWindowChromeAppearance.h"
#include "Support/Windows/WindowChromeCollapse.h"

#include <boost/asio/post.hpp>

namespace nuvlo {

namespace {

constexpr auto detectedPanelFade = std::chrono::milliseconds(180);
constexpr double screenMargin = 16;
constexpr double screenHeightAllowance = 32;

} // namespace

MeetingDetectedMiniPanelWindowController::~MeetingDetectedMiniPanelWindowController()
{
    AppearanceRefreshCoordinator::shared().unregisterHost(*this);
    if (panel_)
        panel_->orderOut();
}

void MeetingDetectedMiniPanelWindowController::present(const DetectedMeetingInfo& meeting)
{
    const auto held = std::find_if(meetings.begin(), meetings.end(),
                                   [&meeting](const DetectedMeetingInfo& card) { return card.promptKey == meeting.promptKey; });
    if (held != meetings.end())
        *held = meeting.filledIn(*held);
    else
        meetings.push_back(meeting);
    if (!panel_)
        createPanel();
    sendCards();
    if (panel_->isVisible())
        return;
    positionBottomRight();
    panel_->setAlphaValue(0);
    panel_->orderFront();
    panel_->animateAlpha(1, detectedPanelFade, [] {});
}

std::optional<DetectedMeetingInfo> MeetingDetectedMiniPanelWindowController::removeCard(const std::string& promptKey)
{
    const auto held = std::find_if(meetings.begin(), meetings.end(),
                                   [&promptKey](const DetectedMeetingInfo& card) { return card.promptKey == promptKey; });
    if (held == meetings.end())
        return std::nullopt;
    auto removed = std::move(*held);
    meetings.erase(held);
    if (!meetings.empty()) {
        sendCards();
    } else if (panel_) {
        panel_->setAlphaValue(0);
        panel_->orderOut();
        hasResizedSinceShown_ = false;
    }
    return removed;
}

void MeetingDetectedMiniPanelWindowController::hide(bool immediate, std::function<void()> faded)
{
    meetings.clear();
    if (!panel_)
        return;
    if (immediate) {
        panel_->setAlphaValue(0);
        panel_->orderOut();
        hasResizedSinceShown_ = false;
        return;
    }
    std::weak_ptr<MeetingDetectedMiniPanelWindowController> weak = weak_from_this();
    std::weak_ptr<platform::Window> weakPanel = panel_;
    panel_->animateAlpha(0, detectedPanelFade, [weak, weakPanel, faded = std::move(faded)] {
        if (auto panel = weakPanel.lock())
            panel->orderOut();
        // Outside the panel's own animation: `faded` may let this controller go.
        boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak, faded] {
            if (auto self = weak.lock())
                self->hasResizedSinceShown_ = false;
            if (faded)
                faded();
        });
    });
}

void MeetingDetectedMiniPanelWindowController::refreshAppearance()
{
    if (webViewHost_)
        webViewHost_->sendThemeChanged();
}

void MeetingDetectedMiniPanelWindowController::sendCards()
{
    if (!webViewHost_)
        return;
    webViewHost_->pendingMeetings = meetings;
    webViewHost_->flushPendingMeetingsIfReady();
}

void MeetingDetectedMiniPanelWindowController::pageAction(const std::string& promptKey, bool starts)
{
    const auto removed = removeCard(promptKey);
    if (!removed)
        return;
    const auto& action = starts ? onStart : onDismissMeeting;
    if (action)
        action(*removed);
}

void MeetingDetectedMiniPanelWindowController::createPanel()
{
    const platform::Size size{contentSize.width + 2 * chromeInset, contentSize.height + 2 * chromeInset};
    auto panel = MiniPanelWindow::make(size, "Meeting/Call Detected");
    std::weak_ptr<MeetingDetectedMiniPanelWindowController> weak = weak_from_this();
    panel->setShouldCloseHandler([weak] {
        if (auto self = weak.lock())
            self->hide(false);
        return false;
    });
    webViewHost_ = MeetingDetectedMiniPanelWebView::make();
    webViewHost_->onStartMeeting = [weak](const std::string& promptKey) {
        if (auto self = weak.lock())
            self->pageAction(promptKey, true);
    };
    webViewHost_->onDismissMeeting = [weak](const std::string& promptKey) {
        if (auto self = weak.lock())
            self->pageAction(promptKey, false);
    };
    webViewHost_->onRequestResize = [weak](double width, double height) {
        if (auto self = weak.lock())
            self->resize(width, height);
    };
    const auto& view = webViewHost_->webView();
    view->setFrame(panel->contentView()->bounds());
    panel->addWebView(view);
    WebKitWindowChromeAppearance::apply(panel);
    webViewHost_->installDragArea();
    panel_ = panel;
    positionBottomRight();
    AppearanceRefreshCoordinator::shared().registerHost(shared_from_this());
    webViewHost_->loadContent();
}

void MeetingDetectedMiniPanelWindowController::positionBottomRight()
{
    if (!MiniPanelWindow::placeBottomRight(*panel_, screenMargin))
        panel_->center();
}

void MeetingDetectedMiniPanelWindowController::resize(double width, double height)
{
    if (!panel_)
        return;
    const auto visible = PageGivenSize::visibleFrameFor(*panel_);
    auto largest = PageGivenSize::largestWithin(visible, chromeInset);
    largest.height -= screenHeightAllowance;
    const auto content = PageGivenSize::boundedTo({width, height}, minimumContentSize, largest);
    if (!content)
        return;
    const auto current = panel_->frame();
    const platform::Size size{content->width + 2 * chromeInset, content->height + 2 * chromeInset};
    platform::Rect target{{current.maxX() - size.width, current.minY()}, size};
    if (visible)
        target = WindowChromeCollapse::clamp(target, *visible);
    if (!panel_->isVisible()) {
        panel_->setFrame(target);
        return;
    }
    // The first resize after a show lands at once while the page reveal runs.
    const bool animate = hasResizedSinceShown_ || !AestheticSystem::user().blueprintReveal;
    panel_->setFrame(target, animate);
    hasResizedSinceShown_ = true;
}

} // namespace nuvlo
