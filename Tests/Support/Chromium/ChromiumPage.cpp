#include "Support/Chromium/ChromiumPage.h"

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/json/parse.hpp>

#include "Platform/JSON/JSONWriter.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::testing {

using platform::ContentWorld;
using platform::headless::Evaluation;

namespace {

constexpr std::string_view kBinding = "__nuvloHarnessPost";

// A user script as the web view would inject it: document-start ones once the root element exists
// (Chromium runs them before it does), document-end ones once the document is parsed, and
// main-frame ones never in child frames.
std::string injected(const platform::UserScript& script)
{
    std::string source = script.source;
    if (script.injectionTime == platform::InjectionTime::atDocumentEnd)
        source = "(function (run) { if (document.readyState === \"loading\") document.addEventListener("
                 "\"DOMContentLoaded\", run); else run(); })(function () {\n" +
                 source + "\n});";
    else
        source = "window.__nuvloHarnessAtDocumentElement(function () {\n" + source + "\n});";
    if (script.mainFrameOnly)
        source = "if (window === window.top) {\n" + source + "\n}";
    return source;
}

std::string exceptionText(const boost::json::object& details)
{
    if (const auto* exception = details.if_contains("exception"))
        if (const auto* description = exception->as_object().if_contains("description"))
            return std::string(description->as_string());
    return std::string(details.at("text").as_string());
}

// One member; g++ 12 cannot take braced object lists inside coroutines.
template <class Value>
boost::json::object member(std::string_view key, Value&& value)
{
    boost::json::object object;
    object[key] = std::forward<Value>(value);
    return object;
}

// The call's value; its exception throws.
boost::json::value resultValue(const boost::json::object& answer)
{
    if (const auto* details = answer.if_contains("exceptionDetails"))
        throw std::runtime_error(exceptionText(details->as_object()));
    const auto& result = answer.at("result").as_object();
    const auto* value = result.if_contains("value");
    return value ? *value : boost::json::value(nullptr);
}

} // namespace

ChromiumPage::ChromiumPage(ChromiumHarness& harness, std::shared_ptr<platform::headless::HeadlessWebView> webView)
    : harness_(harness)
    , webView_(std::move(webView))
{
    events_ = harness_.connection().events().subscribe([this](const DevToolsEvent& event) {
        if (event.sessionId == sessionId_)
            onEvent(event);
    });
    harness_.run(open(), "opening a page");
    webView_->setEvaluationListener([this](const Evaluation& evaluation) { runEvaluation(evaluation); });
}

ChromiumPage::~ChromiumPage()
{
    *alive_ = false;
    webView_->setEvaluationListener({});
    events_.cancel();
}

boost::asio::awaitable<void> ChromiumPage::open()
{
    auto& connection = harness_.connection();
    targetId_ = co_await harness_.takeTarget();
    auto attach = member("targetId", targetId_);
    attach["flatten"] = true;
    const auto attached = co_await connection.call("Target.attachToTarget", std::move(attach));
    sessionId_ = std::string(attached.at("sessionId").as_string());
    co_await connection.call("Page.enable", boost::json::object(), sessionId_);
    co_await connection.call("Runtime.enable", boost::json::object(), sessionId_);
    co_await connection.call("Runtime.addBinding", member("name", kBinding), sessionId_);
    co_await connection.call("Page.addScriptToEvaluateOnNewDocument", member("source", shimSource()), sessionId_);
    for (const auto& script : webView_->configuration().userContentController->userScripts()) {
        if (script.world != ContentWorld::page)
            throw std::logic_error("the harness runs page-world scripts only");
        co_await connection.call("Page.addScriptToEvaluateOnNewDocument", member("source", injected(script)),
                                 sessionId_);
    }
}

std::string ChromiumPage::shimSource() const
{
    const auto& content = *webView_->configuration().userContentController;
    boost::json::object names;
    for (const auto& name : content.handlerNames(ContentWorld::page))
        names[name] = static_cast<bool>(content.handler(name, ContentWorld::page)->withReply);
    return "(function (names) {\n"
           "  var post = window." + std::string(kBinding) + ";\n"
           R"JS(  var queue = [];
  function flush() {
    var run = queue;
    queue = [];
    run.forEach(function (script) { try { script(); } catch (error) { console.error(error); } });
  }
  Object.defineProperty(window, "__nuvloHarnessAtDocumentElement", {
    value: function (script) { if (document.documentElement) script(); else queue.push(script); }
  });
  if (!document.documentElement) {
    var observer = new MutationObserver(function () {
      if (!document.documentElement) return;
      observer.disconnect();
      flush();
    });
    observer.observe(document, { childList: true });
  }
  if (typeof post !== "function") return;
  var pending = {};
  var nextId = 1;
  var handlers = {};
  Object.keys(names).forEach(function (name) {
    handlers[name] = {
      postMessage: function (body) {
        var id = nextId++;
        post(JSON.stringify({ id: id, name: name, body: body === undefined ? null : body }));
        if (!names[name]) return undefined;
        return new Promise(function (resolve, reject) { pending[id] = { resolve: resolve, reject: reject }; });
      }
    };
  });
  Object.defineProperty(window, "__nuvloHarnessSettle", {
    value: function (id, ok, value) {
      var waiter = pending[id];
      if (!waiter) return;
      delete pending[id];
      if (ok) waiter.resolve(value); else waiter.reject(new Error(value));
    }
  });
  window.webkit = { messageHandlers: handlers };
})()JS" + json::write(names) + ");";
}

void ChromiumPage::onEvent(const DevToolsEvent& event)
{
    const auto& params = event.params;
    if (event.method == "Page.frameNavigated") {
        const auto& frame = params.at("frame").as_object();
        std::string url(frame.at("url").as_string());
        if (const auto* fragment = frame.if_contains("urlFragment"))
            url += fragment->as_string();
        const auto* parent = frame.if_contains("parentId");
        frames_[std::string(frame.at("id").as_string())] = {url, parent ? std::string(parent->as_string()) : ""};
    } else if (event.method == "Page.frameDetached") {
        frames_.erase(std::string(params.at("frameId").as_string()));
    } else if (event.method == "Runtime.executionContextCreated") {
        const auto& context = params.at("context").as_object();
        const auto* aux = context.if_contains("auxData");
        if (aux && aux->as_object().at("isDefault").as_bool())
            contextFrames_[context.at("id").to_number<std::int64_t>()] =
                std::string(aux->as_object().at("frameId").as_string());
    } else if (event.method == "Runtime.executionContextDestroyed") {
        contextFrames_.erase(params.at("executionContextId").to_number<std::int64_t>());
    } else if (event.method == "Runtime.executionContextsCleared") {
        contextFrames_.clear();
    } else if (event.method == "Page.loadEventFired") {
        ++loads_;
    } else if (event.method == "Runtime.bindingCalled" && params.at("name").as_string() == kBinding) {
        onBindingCalled(params);
    }
}

void ChromiumPage::onBindingCalled(const boost::json::object& params)
{
    const auto contextId = params.at("executionContextId").to_number<std::int64_t>();
    const auto post = boost::json::parse(params.at("payload").as_string()).as_object();
    const std::string name(post.at("name").as_string());
    // What the browser knows of the posting frame, never what the page says.
    std::string frameURL;
    bool isMainFrame = false;
    if (auto context = contextFrames_.find(contextId); context != contextFrames_.end())
        if (auto frame = frames_.find(context->second); frame != frames_.end()) {
            frameURL = frame->second.url;
            isMainFrame = frame->second.parentId.empty();
        }
    ++posts_[name];
    const auto* handlers = webView_->configuration().userContentController->handler(name, ContentWorld::page);
    if (!handlers || !handlers->withReply) {
        webView_->postScriptMessage(name, post.at("body"), frameURL, isMainFrame);
        return;
    }
    auto reply = webView_->postScriptMessageWithReply(name, post.at("body"), frameURL, isMainFrame);
    auto settle = [](ChromiumPage* self, std::weak_ptr<bool> alive, platform::headless::PendingReply reply,
                     std::int64_t contextId, boost::json::value id) -> boost::asio::awaitable<void> {
        const auto answer = co_await reply->wait();
        auto flag = alive.lock();
        if (!flag || !*flag)
            co_return;
        const bool ok = answer.value.has_value();
        boost::json::array arguments;
        arguments.push_back(member("value", id));
        arguments.push_back(member("value", ok));
        arguments.push_back(member("value", ok ? *answer.value : boost::json::value(answer.error.value_or(""))));
        auto params = member("functionDeclaration",
                             "function (id, ok, value) { window.__nuvloHarnessSettle(id, ok, value); }");
        params["executionContextId"] = contextId;
        params["arguments"] = std::move(arguments);
        co_await self->harness_.connection().call("Runtime.callFunctionOn", std::move(params), self->sessionId_);
    };
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(),
                          settle(this, alive_, std::move(reply), contextId, post.at("id")), boost::asio::detached);
}

void ChromiumPage::runEvaluation(const Evaluation& evaluation)
{
    auto run = [](ChromiumPage* self, std::weak_ptr<bool> alive, Evaluation evaluation) -> boost::asio::awaitable<void> {
        std::string method;
        auto params = member("returnByValue", true);
        const auto contextId = self->contextOf(false);
        if (evaluation.kind == Evaluation::Kind::evaluate) {
            method = "Runtime.evaluate";
            params["expression"] = evaluation.script;
            params["contextId"] = contextId;
        } else {
            method = "Runtime.callFunctionOn";
            std::string names;
            boost::json::array arguments;
            for (const auto& [name, value] : evaluation.arguments) {
                names += (names.empty() ? "" : ", ") + std::string(name);
                arguments.push_back(member("value", value));
            }
            params["functionDeclaration"] = "async function (" + names + ") {\n" + evaluation.script + "\n}";
            params["arguments"] = std::move(arguments);
            params["executionContextId"] = contextId;
            params["awaitPromise"] = true;
        }
        std::optional<boost::json::value> value;
        std::string failure;
        try {
            value = resultValue(co_await self->harness_.connection().call(method, std::move(params), self->sessionId_));
        } catch (const std::exception& error) {
            failure = error.what();
        }
        auto flag = alive.lock();
        if (!flag || !*flag)
            co_return;
        if (value)
            self->webView_->completeEvaluation(evaluation.identifier, std::move(*value));
        else
            self->webView_->failEvaluation(evaluation.identifier, failure);
    };
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(), run(this, alive_, evaluation),
                          boost::asio::detached);
}

std::int64_t ChromiumPage::contextOf(bool childFrame) const
{
    std::string mainId;
    for (const auto& [id, frame] : frames_)
        if (frame.parentId.empty())
            mainId = id;
    std::string wanted = mainId;
    if (childFrame) {
        wanted.clear();
        for (const auto& [id, frame] : frames_)
            if (frame.parentId == mainId && wanted.empty())
                wanted = id;
    }
    std::int64_t found = -1;
    for (const auto& [contextId, frameId] : contextFrames_)
        if (frameId == wanted && !wanted.empty())
            found = contextId;
    if (found < 0)
        throw std::runtime_error(childFrame ? "the page has no child frame" : "the page has no main frame");
    return found;
}

void ChromiumPage::load(const std::string& fileURL)
{
    webView_->loadFileURL(fileURL, fileURL.substr(0, fileURL.rfind('/') + 1));
    const auto before = loads_;
    harness_.run(harness_.connection().call("Page.navigate", {{"url", fileURL}}, sessionId_), "navigating");
    harness_.waitUntil([&] { return loads_ > before; }, "loading " + fileURL);
}

boost::asio::awaitable<boost::json::value> ChromiumPage::evaluateIn(std::int64_t contextId, std::string expression)
{
    auto params = member("expression", std::move(expression));
    params["contextId"] = contextId;
    params["returnByValue"] = true;
    params["awaitPromise"] = true;
    co_return resultValue(co_await harness_.connection().call("Runtime.evaluate", std::move(params), sessionId_));
}

boost::json::value ChromiumPage::evaluate(const std::string& expression)
{
    return harness_.run(evaluateIn(contextOf(false), expression), "evaluating " + expression);
}

boost::json::value ChromiumPage::evaluateInChildFrame(const std::string& expression)
{
    return harness_.run(evaluateIn(contextOf(true), expression), "evaluating " + expression);
}

std::size_t ChromiumPage::postCount(const std::string& handlerName) const
{
    auto found = posts_.find(handlerName);
    return found == posts_.end() ? 0 : found->second;
}

} // namespace nuvlo::testing
