#include "Support/WebView/PageFunctionCalls.h"

#include <algorithm>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <fmt/format.h>

#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/WebView.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

// Whether every text and key inside `value` is well-formed UTF-8 (the writer would replace what is not).
bool holdsOnlyValidText(const boost::json::value& value)
{
    switch (value.kind()) {
    case boost::json::kind::string: return isValidUTF8(value.get_string());
    case boost::json::kind::array:
        return std::ranges::all_of(value.get_array(), [](const auto& element) { return holdsOnlyValidText(element); });
    case boost::json::kind::object:
        return std::ranges::all_of(value.get_object(), [](const auto& member) {
            return isValidUTF8(member.key()) && holdsOnlyValidText(member.value());
        });
    default: return true;
    }
}

std::optional<std::string> fragment(const boost::json::value& value)
{
    if (!holdsOnlyValidText(value))
        return std::nullopt;
    try {
        return json::write(value);
    } catch (const json::EncodingError&) {
        return std::nullopt;
    }
}

boost::asio::awaitable<void> evaluate(std::shared_ptr<platform::WebView> webView, std::string expression,
                                      std::string script, PageCallFailure onFailure)
{
    try {
        co_await evaluateInPage(std::move(webView), std::move(script));
    } catch (const std::exception& error) {
        if (onFailure)
            onFailure(fmt::format("JavaScript call {} failed: {}", expression, error.what()));
    }
}

boost::asio::awaitable<void> handOver(std::shared_ptr<platform::WebView> webView, std::string body,
                                      boost::json::value event)
{
    boost::json::object arguments;
    arguments["event"] = std::move(event);
    try {
        co_await callAsyncInPage(std::move(webView), std::move(body), std::move(arguments));
    } catch (const std::exception&) {
        // An event handler's failure is the page's own business.
    }
}

} // namespace

bool isPageSerializable(const boost::json::value& value) { return fragment(value).has_value(); }

boost::asio::awaitable<boost::json::value> evaluateInPage(std::shared_ptr<platform::WebView> webView, std::string script)
{
    auto call = webView->evaluateJavaScript(std::move(script), platform::ContentWorld::page);
    webView.reset();
    co_return co_await std::move(call);
}

boost::asio::awaitable<boost::json::value> callAsyncInPage(std::shared_ptr<platform::WebView> webView,
                                                           std::string functionBody, boost::json::object arguments)
{
    auto call = webView->callAsyncJavaScript(std::move(functionBody), std::move(arguments), platform::ContentWorld::page);
    webView.reset();
    co_return co_await std::move(call);
}

PageFunctionCall PageFunctionCall::make(std::string_view expression, const std::vector<boost::json::value>& args)
{
    std::string script(expression);
    script += '(';
    for (std::size_t i = 0; i < args.size(); ++i) {
        auto text = fragment(args[i]);
        if (!text)
            return {{}, i};
        if (i > 0)
            script += ", ";
        script += *text;
    }
    script += ')';
    return {std::move(script), std::nullopt};
}

void callNuvloFunction(const std::shared_ptr<platform::WebView>& webView, std::string_view expression,
                       const std::vector<boost::json::value>& args, std::string_view, std::string_view,
                       PageCallFailure onFailure)
{
    auto call = PageFunctionCall::make(expression, args);
    if (call.unserializableArgument) {
        if (onFailure)
            onFailure(fmt::format("JavaScript call {} dropped: argument {} is not JSON-serializable", expression,
                                  *call.unserializableArgument));
        return;
    }
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(),
                          evaluate(webView, std::string(expression), std::move(call.script), std::move(onFailure)),
                          boost::asio::detached);
}

void callNuvloEventHandler(const std::shared_ptr<platform::WebView>& webView, std::string_view handler,
                           boost::json::value event, std::string_view, std::string_view)
{
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(),
                          handOver(webView, std::string(handler) + "(event)", std::move(event)),
                          boost::asio::detached);
}

} // namespace nuvlo
