#include "App/AssistantSession/AssistantSessionWebView.h"

#include <algorithm>
#include <array>

#include "App/Transcription/PageProtocol.h"
#include "App/Transcription/TranscriptionWebView.h"
#include "Platform/JSON/NumberMember.h"
#include "Platform/Popover.h"
#include "Platform/WebView.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "Support/Windows/NativeModelPickerPopoverSupport.h"

namespace nuvlo {

namespace {

// Entries without a text id and name and a Boolean "isApiModel" are left out.
std::vector<ModelPickerOption> assistantPickerOptions(const boost::json::array& models)
{
    std::vector<ModelPickerOption> options;
    for (const auto& entry : models) {
        const auto* model = entry.if_object();
        const auto* id = model ? model->if_contains("id") : nullptr;
        const auto* name = model ? model->if_contains("displayName") : nullptr;
        const auto* api = model ? model->if_contains("isApiModel") : nullptr;
        if (id && id->is_string() && name && name->is_string() && api && api->is_bool())
            options.push_back({std::string(id->as_string()), std::string(name->as_string()), api->as_bool() ? "api" : "local"});
    }
    return options;
}

} // namespace

std::function<NuvloWebViewConfigurationFactory::Options()>& AssistantSessionWebView::hostOptions()
{
    static std::function<NuvloWebViewConfigurationFactory::Options()> options = WebViewBackendAccess::defaultOptions;
    return options;
}

std::shared_ptr<AssistantSessionWebView> AssistantSessionWebView::make(const NuvloWebViewConfigurationFactory::Options& options)
{
    std::shared_ptr<AssistantSessionWebView> host(new AssistantSessionWebView());
    BundledPageHost::Page page{std::string(handlerName), assetFolderName, pagePath, [](platform::WebViewConfiguration& configuration) {
                                   configuration.userContentController->addUserScript({TranscriptionWebView::consoleForwardingScript()});
                                   // The page's console lines are taken and dropped.
                                   configuration.userContentController->addScriptMessageHandler(
                                       std::string(logHandlerName), [](const platform::ScriptMessage&) {});
                               }};
    host->page_ = BundledPageHost::make(std::move(page), options, host);
    host->webView()->setNavigationStartHandler([weak = std::weak_ptr(host)] {
        if (auto self = weak.lock())
            self->initDelivery_.navigationStarted();
    });
    return host;
}

AssistantSessionWebView::AssistantSessionWebView()
    : initDelivery_([this](const boost::json::value& event) { callNuvloEventHandler(webView(), pageFunction, event); })
{
}

AssistantSessionWebView::~AssistantSessionWebView() = default;

const std::shared_ptr<platform::WebView>& AssistantSessionWebView::webView() const { return page_->webView(); }

void AssistantSessionWebView::loadContent() { page_->loadPage(); }

void AssistantSessionWebView::tearDown()
{
    initDelivery_.stop();
    webView()->configuration().userContentController->removeScriptMessageHandler(std::string(logHandlerName));
    webView()->setNavigationStartHandler({});
    page_->detach();
    if (auto open = std::exchange(modelPickerPopover_, nullptr))
        open->close();
}

void AssistantSessionWebView::handleMessage(const boost::json::value& body)
{
    const auto* object = body.if_object();
    const auto type = object ? PageProtocol::messageType(*object) : std::nullopt;
    if (!type)
        return;
    if (*type == "reactReady") {
        if (PageProtocol::isCurrentVersion(*object) && initDelivery_.acknowledgeReady() && onReady)
            onReady();
    } else if (*type == "requestResize") {
        const auto width = json::numberMember(*object, "width");
        const auto height = json::numberMember(*object, "height");
        if (width && height && onResize)
            onResize(*width, *height);
    } else if (*type == "showNativeModelPicker") {
        handleModelPickerRequest(*object);
    } else if (onIntent) {
        onIntent(*object);
    }
}

void AssistantSessionWebView::handleModelPickerRequest(const boost::json::object& body)
{
    const auto* models = body.if_contains("models");
    const auto* anchor = body.if_contains("anchorRect");
    if (!models || !models->is_array() || !anchor || !anchor->is_object())
        return;
    if (std::any_of(models->as_array().begin(), models->as_array().end(), [](const auto& model) { return !model.is_object(); }))
        return;
    std::array<double, 4> rect{};
    const std::array<const char*, 4> keys{"x", "y", "width", "height"};
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const auto value = json::numberMember(anchor->as_object(), keys[i]);
        if (!value)
            return;
        rect[i] = *value;
    }
    // The page counts from its top-left corner.
    if (!webView()->isFlipped())
        rect[1] = webView()->bounds().size.height - rect[1] - rect[3];
    const auto* selected = body.if_contains("selectedModelId");
    showNativeModelPicker(assistantPickerOptions(models->as_array()),
                          selected && selected->is_string() ? std::optional<std::string>(std::string(selected->as_string()))
                                                            : std::nullopt,
                          {{rect[0], rect[1]}, {rect[2], rect[3]}});
}

void AssistantSessionWebView::showNativeModelPicker(const std::vector<ModelPickerOption>& models,
                                                    const std::optional<std::string>& selectedModelId,
                                                    const platform::Rect& anchorRect)
{
    if (models.empty())
        return;
    if (auto open = std::exchange(modelPickerPopover_, nullptr))
        open->close();
    modelPickerPopover_ = NativeModelPickerPopoverSupport::present(
        AssistantSessionModelPickerPopover::make(models, selectedModelId),
        [weak = weak_from_this()](std::string identifier) {
            const auto self = weak.lock();
            if (!self)
                return;
            self->modelPickerPopover_.reset();
            if (self->onModelPickerSelection)
                self->onModelPickerSelection(identifier);
        },
        anchorRect, *webView());
}

void AssistantSessionWebView::deliver(const boost::json::value& event)
{
    // An event the page could not take is not sent.
    if (isPageSerializable(event))
        callNuvloEventHandler(webView(), pageFunction, event);
}

void AssistantSessionWebView::sendInit(boost::json::object theme)
{
    boost::json::value event = PageProtocol::initEvent(std::move(theme));
    if (isPageSerializable(event))
        initDelivery_.send(std::move(event));
}

void AssistantSessionWebView::sendSnapshot(std::int64_t revision, boost::json::object payload)
{
    deliver(PageProtocol::stateEvent("snapshot", revision, std::move(payload)));
}

void AssistantSessionWebView::sendDelta(std::int64_t revision, boost::json::object payload)
{
    deliver(PageProtocol::stateEvent("delta", revision, std::move(payload)));
}

void AssistantSessionWebView::sendMeter(float audioLevel)
{
    deliver(boost::json::object{{"type", "meter"}, {"audioLevel", double(audioLevel)}});
}

void AssistantSessionWebView::sendThemeChanged(boost::json::object theme)
{
    theme["type"] = "themeChanged";
    deliver(theme);
}

} // namespace nuvlo
