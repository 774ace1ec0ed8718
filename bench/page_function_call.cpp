// callNuvloFunction with a 64 KB text, beside the bare JSON writer it builds on. Each checks that
// it did the work (the whole text written, every call evaluated) and fails otherwise.
#include <benchmark/benchmark.h>

#include <boost/asio/io_context.hpp>

#include "Platform/Headless/HeadlessWebView.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/VirtualClock.h"
#include "Support/WebView/PageFunctionCalls.h"
#include "WrittenBytes.h"

namespace {

using namespace nuvlo;

std::string text64k()
{
    std::string text;
    while (text.size() < 64 * 1024)
        text += "A line of page text with \"quotes\", a \\ and ümlauts.\n";
    return text;
}

void BareJSONWriter(benchmark::State& state)
{
    const std::vector<boost::json::value> args{boost::json::value(text64k())};
    bench::countWrittenBytes(state, [&args] { return json::write(args[0]); }, std::int64_t(args[0].as_string().size()));
}
BENCHMARK(BareJSONWriter);

void FunctionCallScript(benchmark::State& state)
{
    const std::vector<boost::json::value> args{boost::json::value(text64k())};
    bench::countWrittenBytes(
        state, [&args] { return PageFunctionCall::make("window.nuvloX.onInit", args).script; },
        std::int64_t(args[0].as_string().size()));
}
BENCHMARK(FunctionCallScript);

// The whole call: script, evaluation started on the main executor, and answered by the page.
void CallNuvloFunction(benchmark::State& state)
{
    runtime::Runtime loop(std::make_shared<runtime::VirtualClock>());
    loop.install();
    auto webView = std::make_shared<platform::headless::HeadlessWebView>(platform::WebViewConfiguration{});
    std::int64_t evaluated = 0;
    webView->setEvaluationListener([view = webView.get(), &evaluated](const platform::headless::Evaluation& e) {
        ++evaluated;
        view->completeEvaluation(e.identifier, nullptr);
    });
    const std::vector<boost::json::value> args{boost::json::value(text64k())};
    auto& context = loop.mainContext();
    for (auto _ : state) {
        callNuvloFunction(webView, "window.nuvloX.onInit", args);
        context.restart();
        context.poll();
    }
    webView.reset();
    if (evaluated != state.iterations())
        state.SkipWithError((std::to_string(evaluated) + " calls evaluated").c_str());
    loop.shutdownWorkers();
    loop.uninstall();
}
BENCHMARK(CallNuvloFunction);

} // namespace

BENCHMARK_MAIN();
