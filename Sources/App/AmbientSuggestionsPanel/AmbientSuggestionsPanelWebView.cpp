#include "App/AmbientSuggestionsPanel/AmbientSuggestionsPanelWebView.h"

#include <filesystem>

#include <fmt/format.h>

#include "Platform/FileSystem.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Menu.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"
#include "Support/WebView/FileURL.h"
#include "Support/WebView/FirstClickWebView.h"
#include "Support/WebView/PageConsoleForwarder.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/WebView/TrustedPageFrame.h"
#include "Support/Windows/MiniPanelWebPage.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo {

namespace {

constexpr double suggestionsDragHeight = 36;
constexpr const char* suggestionsPageObject = "window.nuvloAmbientSuggestions.";

std::optional<std::string> suggestionsText(const boost::json::object& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    return value && value->is_string() ? std::optional<std::string>(value->get_string()) : std::nullopt;
}

std::optional<double> suggestionsNumber(const boost::json::object& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    return value && value->is_number() ? std::optional<double>(value->to_number<double>()) : std::nullopt;
}

// The point in the window's coordinates, from the view's own.
platform::Point pointInWindow(const platform::View& view, platform::Point point)
{
    for (auto current = view.shared_from_this(); current; current = current->superview()) {
        point.x += current->frame().origin.x;
        point.y += current->frame().origin.y;
    }
    return point;
}

} // namespace

std::function<NuvloWebViewConfigurationFactory::Options()>& AmbientSuggestionsPanelWebView::hostOptions()
{
    static std::function<NuvloWebViewConfigurationFactory::Options()> options = WebViewBackendAccess::defaultOptions;
    return options;
}

std::shared_ptr<AmbientSuggestionsPanelWebView> AmbientSuggestionsPanelWebView::make()
{
    auto options = hostOptions()();
    auto configuration = NuvloWebViewConfigurationFactory::makeConfiguration(options);
    configuration.userContentController->addUserScript(
        {PageConsoleForwarder::script(logHandlerName), platform::InjectionTime::atDocumentStart, false});
    auto webView = FirstClickWebView::make({}, std::move(configuration));
    auto root = MiniPanelWebPage::pageRoot(options, assetFolderName);
    std::shared_ptr<AmbientSuggestionsPanelWebView> host(
        new AmbientSuggestionsPanelWebView(std::move(webView), std::move(options.backendPortProvider), std::move(root)));
    std::weak_ptr<AmbientSuggestionsPanelWebView> weak = host;
    const auto& view = host->webView();
    // The content controller keeps only these forwarding handlers, never the host.
    for (const char* name : {handlerName, logHandlerName})
        view->configuration().userContentController->addScriptMessageHandler(name, [weak](const platform::ScriptMessage& message) {
            if (auto self = weak.lock())
                self->handleScriptMessage(message);
        });
    view->setNavigationHandler([weak](const platform::NavigationResult& result) {
        if (auto self = weak.lock(); self && result.kind == platform::NavigationResult::Kind::finished)
            self->didFinishNavigation();
    });
    view->setDrawsBackground(false);
    view->setUnderPageBackgroundColor(platform::Color::sRGB(0, 0, 0, 0));
    return host;
}

AmbientSuggestionsPanelWebView::AmbientSuggestionsPanelWebView(std::shared_ptr<FirstClickWebView> webView,
                                                               BackendPortProvider port, std::string root)
    : webView_(std::move(webView))
    , port_(std::move(port))
    , trustedPageRoot_(std::move(root))
{
}

AmbientSuggestionsPanelWebView::~AmbientSuggestionsPanelWebView() { tasks_.close(); }

const std::shared_ptr<platform::WebView>& AmbientSuggestionsPanelWebView::webView() const { return webView_->webView(); }

void AmbientSuggestionsPanelWebView::installDragArea()
{
    if (dragAreaView_)
        dragAreaView_->removeFromSuperview();
    dragAreaView_ = WindowDragAreaView::installAlongTop(*webView(), suggestionsDragHeight, 120, 76);
}

void AmbientSuggestionsPanelWebView::loadContent()
{
    if (trustedPageRoot_.empty())
        return;
    const std::filesystem::path folder(trustedPageRoot_);
    const auto page = folder / pagePath;
    if (!platform::environment().fileSystem->fileExists(page)) {
        DevLogger::shared().error("[AmbientSuggestionsPanelWebView] HTML file not found: " + page.string(), logContext);
        return;
    }
    webView()->loadFileURL(FileURL::fromPath(page.string()), FileURL::fromPath(folder.string()));
}

std::int64_t AmbientSuggestionsPanelWebView::backendPort() const
{
    const auto port = port_ ? port_() : BackendPort{};
    return port.trusted ? port.number : 0;
}

void AmbientSuggestionsPanelWebView::didFinishNavigation()
{
    hasReceivedReadyAck_ = false;
    const auto generation = ++initRetryGeneration_;
    tasks_.spawn("suggestions page init", sendInitWhenPortReady(weak_from_this(), generation));
}

boost::asio::awaitable<void> AmbientSuggestionsPanelWebView::sendInitWhenPortReady(std::weak_ptr<AmbientSuggestionsPanelWebView> weak,
                                                                                 std::uint64_t generation)
{
    int portAttempt = 0;
    int ackAttempt = 0;
    auto& log = DevLogger::shared();
    for (;;) {
        bool sent = false;
        {
            const auto self = weak.lock();
            if (!self || self->initRetryGeneration_ != generation || self->hasReceivedReadyAck_)
                co_return;
            if (const auto port = self->backendPort(); port >= 1) {
                self->sendInit(port);
                sent = true;
                if (ackAttempt >= maxInitAckRetries) {
                    log.error("[AmbientSuggestionsPanelWebView] React did not acknowledge init", logContext);
                    co_return;
                }
            } else if (portAttempt >= maxPortRetries) {
                log.error("[AmbientSuggestionsPanelWebView] API port unavailable; init not sent", logContext);
                co_return;
            } else {
                ++portAttempt;
            }
        }
        if (!co_await runtime::sleepFor(sent ? initAckInterval : portRetryInterval))
            co_return;
        if (!sent)
            continue;
        const auto self = weak.lock();
        if (!self || self->initRetryGeneration_ != generation || self->hasReceivedReadyAck_)
            co_return;
        ++ackAttempt;
        log.info(fmt::format("[AmbientSuggestionsPanelWebView] Retrying init waiting for React ack (attempt {})", ackAttempt),
                 logContext);
    }
}

void AmbientSuggestionsPanelWebView::call(std::string_view function, const std::vector<boost::json::value>& args) const
{
    callNuvloFunction(webView(), std::string(suggestionsPageObject) + std::string(function), args,
                      "AmbientSuggestionsPanelWebView", logContext);
}

void AmbientSuggestionsPanelWebView::sendInit(std::int64_t port)
{
    call("onInit", {boost::json::object{{"port", port},
                                        {"theme", AestheticWebPayload::themePayloadWithProcessingRgb()},
                                        {"fonts", AestheticWebPayload::fontPayload()}}});
}

void AmbientSuggestionsPanelWebView::sendThemeChanged()
{
    call("onThemeChanged", {AestheticWebPayload::themePayloadWithProcessingRgb(), AestheticWebPayload::fontPayload()});
}

void AmbientSuggestionsPanelWebView::addSuggestion(const AmbientSuggestionRecord& suggestion)
{
    boost::json::value object;
    try {
        object = json::parse(json::encodeJSON(suggestion));
    } catch (const std::exception&) {
        return;
    }
    call("upsertSuggestion", {std::move(object)});
}

void AmbientSuggestionsPanelWebView::removeSuggestion(const std::string& suggestionId) { call("removeSuggestion", {boost::json::value(suggestionId)}); }

void AmbientSuggestionsPanelWebView::statusChanged(const boost::json::object& status) { call("statusChanged", {status}); }

void AmbientSuggestionsPanelWebView::handleScriptMessage(const platform::ScriptMessage& message)
{
    if (message.name == logHandlerName)
        handleLogMessage(message.body);
    else if (message.name == handlerName && TrustedPageFrame::isTrustedMainFrame(message, trustedPageRoot_) &&
             message.body.is_object())
        handleBridgeMessage(message.body.get_object());
}

void AmbientSuggestionsPanelWebView::handleLogMessage(const boost::json::value& body) const
{
    if (!body.is_object())
        return;
    const auto level = suggestionsText(body.get_object(), "level").value_or("log");
    const auto text = "[AmbientSuggestionsPanel JS] " + suggestionsText(body.get_object(), "message").value_or("");
    auto& log = DevLogger::shared();
    if (level == "error")
        log.error(text, logContext);
    else if (level == "warn")
        log.warning(text, logContext);
    else
        log.info(text, logContext);
}

void AmbientSuggestionsPanelWebView::readyAcknowledged()
{
    hasReceivedReadyAck_ = true;
    DevLogger::shared().info("[AmbientSuggestionsPanelWebView] React ready ack received", logContext);
    if (const auto port = backendPort(); port > 0)
        sendInit(port);
    if (const auto callback = onPageReady)
        callback();
}

void AmbientSuggestionsPanelWebView::handleBridgeMessage(const boost::json::object& body)
{
    const auto type = suggestionsText(body, "type");
    if (!type)
        return;
    const auto run = [](const std::function<void()>& callback) {
        if (const auto copy = callback)
            copy();
    };
    const auto withId = [&body](const std::function<void(const std::string&)>& callback) {
        const auto id = suggestionsText(body, "suggestionId");
        if (const auto copy = callback; id && copy)
            copy(*id);
    };
    if (*type == "ambientPanelReady")
        readyAcknowledged();
    else if (*type == "acceptSuggestion")
        withId(onAcceptSuggestion);
    else if (*type == "rejectSuggestion")
        withId(onRejectSuggestion);
    else if (*type == "dismissPanel")
        run(onDismissPanel);
    else if (*type == "minimizePanel")
        run(onMinimizePanel);
    else if (*type == "ambientRuntimeChanged")
        run(onRuntimeChanged);
    else if (*type == "toggleCollapsePanel") {
        std::optional<platform::Size> size;
        if (const auto* compact = body.if_contains("compactSize"); compact && compact->is_object()) {
            const auto width = suggestionsNumber(compact->get_object(), "width");
            const auto height = suggestionsNumber(compact->get_object(), "height");
            if (width && height)
                size = platform::Size{*width, *height};
        }
        if (const auto callback = onToggleCollapsePanel)
            callback(size);
    } else if (*type == "requestResize") {
        const auto width = suggestionsNumber(body, "width");
        const auto height = suggestionsNumber(body, "height");
        if (const auto callback = onRequestResize; width && height && callback)
            callback(*width, *height);
    } else if (*type == "showModelPicker") {
        const auto* models = body.if_contains("models");
        const auto selected = suggestionsText(body, "selectedModelId");
        const auto* anchor = body.if_contains("anchorRect");
        if (models && models->is_array() && selected && anchor && anchor->is_object())
            showModelPicker(models->get_array(), *selected, anchor->get_object());
    }
}

std::string AmbientSuggestionsPanelWebView::shortModelLabel(std::string_view displayName)
{
    const std::string trimmed(trimmingWhiteSpace(displayName));
    const auto open = trimmed.rfind('(');
    if (trimmed.empty() || trimmed.back() != ')' || open == std::string::npos)
        return trimmed;
    const std::string head(trimmingWhiteSpace(std::string_view(trimmed).substr(0, open)));
    return head.empty() ? trimmed : head;
}

void AmbientSuggestionsPanelWebView::showModelPicker(const boost::json::array& models, const std::string& selectedModelId,
                                                     const boost::json::object& anchorRect)
{
    boost::json::array local;
    boost::json::array api;
    for (const auto& entry : models) {
        const auto* isLocal = entry.is_object() ? entry.get_object().if_contains("isLocal") : nullptr;
        (isLocal && isLocal->is_bool() && isLocal->get_bool() ? local : api).push_back(entry);
    }
    auto& menus = *platform::environment().menus;
    auto menu = menus.makeMenu("");
    bool hasItems = false;
    std::weak_ptr<AmbientSuggestionsPanelWebView> weak = weak_from_this();
    const auto appendSection = [&](const char* title, const boost::json::array& section) {
        if (section.empty())
            return;
        menu->addItem({.title = title, .isEnabled = false});
        for (const auto& entry : section) {
            if (!entry.is_object())
                continue;
            const auto id = suggestionsText(entry.get_object(), "id");
            if (!id)
                continue;
            const auto name = suggestionsText(entry.get_object(), "displayName").value_or(*id);
            const std::string mark = *id == selectedModelId ? "* " : "  ";
            menu->addItem({.title = mark + shortModelLabel(name), .action = [weak, id = *id] {
                               if (auto self = weak.lock())
                                   self->handleModelPickerSelection(id);
                           }});
            hasItems = true;
        }
    };
    appendSection("Local Models", local);
    if (!local.empty() && !api.empty())
        menu->addItem(platform::MenuItem::separator());
    appendSection("API Models", api);
    if (!hasItems)
        return;
    const auto& view = webView();
    const auto x = suggestionsNumber(anchorRect, "x").value_or(0);
    const auto y = suggestionsNumber(anchorRect, "y").value_or(0);
    const auto height = suggestionsNumber(anchorRect, "height").value_or(0);
    // Page coordinates grow downwards, the view's upwards.
    const platform::Point point{x, view->bounds().size.height - y - height};
    if (const auto window = view->window()) {
        const auto inWindow = pointInWindow(*view, point);
        const auto origin = window->frame().origin;
        menus.popUpMenu(std::move(menu), {inWindow.x + origin.x, inWindow.y + origin.y}, nullptr);
    } else {
        menus.popUpMenu(std::move(menu), point, view);
    }
}

void AmbientSuggestionsPanelWebView::handleModelPickerSelection(const std::string& modelId) { call("modelSelected", {boost::json::value(modelId)}); }

} // namespace nuvlo
