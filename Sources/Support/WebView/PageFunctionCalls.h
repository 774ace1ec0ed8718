// The two ways native code calls into a page, both in the main frame and the page's content world
// and neither waiting for the page: a named page function with JSON arguments, and one event
// handed to a page's event handler. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace nuvlo::platform {
class WebView;
}

namespace nuvlo {

// Called at most once, on the main thread, with the reason a call was dropped or failed.
using PageCallFailure = std::function<void(const std::string& message)>;

// Whether a page can receive `value` as it is: no non-finite number, no ill-formed text.
bool isPageSerializable(const boost::json::value& value);

struct PageFunctionCall {
    std::string script;
    // The position of the first argument that has no JSON form; the script is empty then.
    std::optional<std::size_t> unserializableArgument;

    // `expression(arg0, arg1, …)` with each argument as compact JSON.
    static PageFunctionCall make(std::string_view expression, const std::vector<boost::json::value>& args);
};

// Starts `script` in the page and awaits its result without keeping the web view alive: a call
// the page never answers must not hold a closed window's web view, whose release fails the call.
boost::asio::awaitable<boost::json::value> evaluateInPage(std::shared_ptr<platform::WebView> webView,
                                                          std::string script);
// The same for the body of an async function whose parameters are the argument names.
boost::asio::awaitable<boost::json::value> callAsyncInPage(std::shared_ptr<platform::WebView> webView,
                                                           std::string functionBody, boost::json::object arguments);

// Evaluates `expression(args…)`. `logTag` and `logContext` are accepted and not read.
void callNuvloFunction(const std::shared_ptr<platform::WebView>& webView, std::string_view expression,
                       const std::vector<boost::json::value>& args, std::string_view logTag = {},
                       std::string_view logContext = {}, PageCallFailure onFailure = {});

// Runs `handler(event)` with `event` handed over as a script value; results and errors are dropped.
void callNuvloEventHandler(const std::shared_ptr<platform::WebView>& webView, std::string_view handler,
                           boost::json::value event, std::string_view logTag = {}, std::string_view logContext = {});

} // namespace nuvlo
