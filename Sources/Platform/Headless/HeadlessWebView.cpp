#include "Platform/Headless/HeadlessWebView.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>

#include "Platform/Bitmap.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

HeadlessWebView::HeadlessWebView(WebViewConfiguration configuration)
    : configuration_(std::move(configuration))
{
    setFlipped(true);
}

HeadlessWebView::~HeadlessWebView()
{
    for (auto& [identifier, pending] : pending_)
        pending.result->fail(std::make_exception_ptr(JavaScriptError("the web view was released")));
}

DragOperation PageDragRecorder::draggingEntered(const DraggingInfo&)
{
    events_.push_back(DragPhase::entered);
    return DragOperation::copy;
}

DragOperation PageDragRecorder::draggingUpdated(const DraggingInfo&)
{
    events_.push_back(DragPhase::updated);
    return DragOperation::copy;
}

bool PageDragRecorder::prepareForDragOperation(const DraggingInfo&)
{
    events_.push_back(DragPhase::prepare);
    return true;
}

bool PageDragRecorder::performDragOperation(const DraggingInfo& info)
{
    events_.push_back(DragPhase::perform);
    drops_.push_back(info.fileURLs);
    return true;
}

boost::asio::awaitable<std::string> HeadlessWebView::takeSnapshotPNG()
{
    if (snapshotFailure_)
        throw SnapshotError(*snapshotFailure_);
    const int width = std::max(1, static_cast<int>(bounds().size.width));
    const int height = std::max(1, static_cast<int>(bounds().size.height));
    const auto bitmap = Bitmap::make(width, height, std::vector<Pixel>(static_cast<std::size_t>(width) * height));
    const auto png = bitmap ? bitmap->pngImage() : std::nullopt;
    co_return png ? png->data : std::string();
}

void HeadlessWebView::setMouseDownPrelude(std::function<void(const MouseEvent&)> prelude)
{
    mouseDownPrelude_ = std::move(prelude);
}

void HeadlessWebView::mouseDown(const MouseEvent& event)
{
    if (auto prelude = mouseDownPrelude_)
        prelude(event);
    pageMouseDowns_.push_back(event);
}

void HeadlessWebView::setDragInterceptor(std::shared_ptr<DragDestination> interceptor)
{
    dragInterceptor_ = std::move(interceptor);
}

DragDestination& HeadlessWebView::dragHandling()
{
    return dragInterceptor_ ? *dragInterceptor_ : static_cast<DragDestination&>(pageDrags_);
}

HeadlessWebView::DragAnswer HeadlessWebView::drag(DragPhase phase, const DraggingInfo& info)
{
    auto interceptor = dragInterceptor_;  // kept alive for the call
    auto& destination = dragHandling();
    switch (phase) {
    case DragPhase::entered:
        return {destination.draggingEntered(info), false};
    case DragPhase::updated:
        return {destination.draggingUpdated(info), false};
    case DragPhase::exited:
        destination.draggingExited(info);
        return {};
    case DragPhase::prepare:
        return {DragOperation::none, destination.prepareForDragOperation(info)};
    case DragPhase::perform:
        return {DragOperation::none, destination.performDragOperation(info)};
    case DragPhase::conclude:
        destination.concludeDragOperation(info);
        return {};
    case DragPhase::ended:
        destination.draggingEnded(info);
        return {};
    }
    return {};
}

PendingFileChoice HeadlessWebView::requestFiles(const OpenPanelParameters& parameters)
{
    auto choice = std::make_shared<OneShot<std::optional<std::vector<std::string>>>>();
    if (!fileInput_) {
        choice->set(std::nullopt);
        return choice;
    }
    auto handler = fileInput_;
    handler(parameters, [choice](std::optional<std::vector<std::string>> urls) { choice->set(std::move(urls)); });
    return choice;
}

void HeadlessWebView::loadFileURL(const std::string& fileURL, const std::string& readAccessURL)
{
    url_ = fileURL;
    readAccessURL_ = readAccessURL;
    ++loadCount_;
    startNavigation();
}

void HeadlessWebView::reload()
{
    ++loadCount_;
    startNavigation();
}

bool HeadlessWebView::terminateContentProcess()
{
    if (!contentProcessTermination_)
        return false;
    auto handler = contentProcessTermination_;
    handler();
    return true;
}

void HeadlessWebView::startNavigation()
{
    std::weak_ptr<View> weak = weak_from_this();
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [weak] {
        auto self = std::static_pointer_cast<HeadlessWebView>(weak.lock());
        if (self && self->navigationStart_) {
            auto handler = self->navigationStart_;
            handler();
        }
    });
}

boost::asio::awaitable<boost::json::value> HeadlessWebView::evaluateJavaScript(std::string script,
                                                                              ContentWorld world)
{
    return start({0, Evaluation::Kind::evaluate, std::move(script), {}, world});
}

boost::asio::awaitable<boost::json::value> HeadlessWebView::callAsyncJavaScript(std::string functionBody,
                                                                               boost::json::object arguments,
                                                                               ContentWorld world)
{
    return start({0, Evaluation::Kind::callAsync, std::move(functionBody), std::move(arguments), world});
}

boost::asio::awaitable<boost::json::value> HeadlessWebView::start(Evaluation evaluation)
{
    // Registered before the first suspension, so a test sees the call as soon as it is made.
    evaluation.identifier = nextIdentifier_++;
    auto result = std::make_shared<OneShot<boost::json::value>>();
    pending_.emplace(evaluation.identifier, Pending{evaluation, result});
    if (auto listener = evaluationListener_)
        listener(evaluation);
    return [](std::shared_ptr<OneShot<boost::json::value>> result) -> boost::asio::awaitable<boost::json::value> {
        co_return co_await result->wait();
    }(std::move(result));
}

std::vector<Evaluation> HeadlessWebView::pendingEvaluations() const
{
    std::vector<Evaluation> evaluations;
    for (const auto& [identifier, pending] : pending_)
        evaluations.push_back(pending.evaluation);
    return evaluations;
}

void HeadlessWebView::completeEvaluation(std::uint64_t identifier, boost::json::value result)
{
    auto found = pending_.find(identifier);
    if (found == pending_.end())
        return;
    auto shot = found->second.result;
    pending_.erase(found);
    shot->set(std::move(result));
}

void HeadlessWebView::failEvaluation(std::uint64_t identifier, const std::string& message)
{
    auto found = pending_.find(identifier);
    if (found == pending_.end())
        return;
    auto shot = found->second.result;
    pending_.erase(found);
    shot->fail(std::make_exception_ptr(JavaScriptError(message)));
}

bool HeadlessWebView::postScriptMessage(const std::string& name, boost::json::value body,
                                        const std::string& frameURL, bool isMainFrame, ContentWorld world)
{
    const auto* handlers = configuration_.userContentController->handler(name, world);
    if (!handlers || !handlers->plain)
        return false;
    auto handler = handlers->plain;
    handler(ScriptMessage{name, std::move(body), frameURL, isMainFrame, world});
    return true;
}

PendingReply HeadlessWebView::postScriptMessageWithReply(const std::string& name, boost::json::value body,
                                                         const std::string& frameURL, bool isMainFrame,
                                                         ContentWorld world)
{
    auto reply = std::make_shared<OneShot<ScriptReply>>();
    const auto* handlers = configuration_.userContentController->handler(name, world);
    if (!handlers || !handlers->withReply) {
        reply->set(ScriptReply::failure("no reply handler named " + name));
        return reply;
    }
    auto task = handlers->withReply(ScriptMessage{name, std::move(body), frameURL, isMainFrame, world});
    // A handler that throws answers with its error text, as the platform rejects the page's promise.
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(), std::move(task),
                          [reply](std::exception_ptr error, ScriptReply answer) {
                              if (!error) {
                                  reply->set(std::move(answer));
                                  return;
                              }
                              try {
                                  std::rethrow_exception(error);
                              } catch (const std::exception& e) {
                                  reply->set(ScriptReply::failure(e.what()));
                              } catch (...) {
                                  reply->set(ScriptReply::failure("unknown error"));
                              }
                          });
    return reply;
}

std::shared_ptr<WebView> HeadlessWebViewFactory::makeWebView(WebViewConfiguration configuration)
{
    auto webView = std::make_shared<HeadlessWebView>(std::move(configuration));
    std::erase_if(made_, [](const auto& weak) { return weak.expired(); });
    made_.push_back(webView);
    return webView;
}

std::vector<std::shared_ptr<HeadlessWebView>> HeadlessWebViewFactory::webViews() const
{
    std::vector<std::shared_ptr<HeadlessWebView>> alive;
    for (const auto& weak : made_)
        if (auto webView = weak.lock())
            alive.push_back(std::move(webView));
    return alive;
}

bool HeadlessWebView::reportNavigation(const NavigationResult& result)
{
    if (!navigationHandler_)
        return false;
    // The handler may clear itself while it runs.
    const auto handler = navigationHandler_;
    handler(result);
    return true;
}

std::optional<URLSchemeResult> HeadlessWebView::loadSchemeResource(const std::string& scheme, const URLSchemeRequest& request)
{
    const auto handler = configuration_.urlSchemeHandlers.find(scheme);
    if (handler == configuration_.urlSchemeHandlers.end() || !handler->second)
        return std::nullopt;
    return handler->second->start(request);
}

} // namespace nuvlo::platform::headless
