#include <limits>

#include <gtest/gtest.h>

#include "Support/PlatformTestEnvironment.h"
#include "Support/WebView/PageFunctionCalls.h"

namespace nuvlo::testing {
namespace {

namespace json = boost::json;
using platform::headless::Evaluation;
using platform::headless::HeadlessWebView;

class PageCallTest : public PlatformTest {
protected:
    std::shared_ptr<HeadlessWebView> webView =
        std::static_pointer_cast<HeadlessWebView>(platform.webViews->makeWebView({}));
    std::vector<std::string> failures;
    PageCallFailure recordFailure = [this](const std::string& message) { failures.push_back(message); };

    std::vector<Evaluation> started()
    {
        env.runUntilIdle();
        return webView->pendingEvaluations();
    }
};

TEST_F(PageCallTest, ArgumentsGoAsJSONFragments)
{
    struct Case {
        std::vector<json::value> args;
        std::string script;
    };
    const std::vector<Case> cases{
        {{json::value("a\"b"), json::value(2)}, R"(f("a\"b", 2))"},
        {{}, "f()"},
        {{json::object{{"k", json::array{1.5, true, nullptr}}}}, R"(f({"k":[1.5,true,null]}))"},
        {{json::value("line\nbreak \\ \u2028")}, "f(\"line\\nbreak \\\\ \u2028\")"},
    };
    for (const auto& c : cases) {
        callNuvloFunction(webView, "f", c.args, "tag", "context", recordFailure);
        const auto evaluations = started();
        ASSERT_EQ(evaluations.size(), 1u);
        EXPECT_EQ(evaluations[0].kind, Evaluation::Kind::evaluate);
        EXPECT_EQ(evaluations[0].script, c.script);
        EXPECT_EQ(evaluations[0].world, platform::ContentWorld::page);
        webView->completeEvaluation(evaluations[0].identifier, nullptr);
        env.runUntilIdle();
    }
    EXPECT_TRUE(failures.empty());
}

TEST_F(PageCallTest, AnArgumentWithoutJSONDropsTheCall)
{
    callNuvloFunction(webView, "f", {json::value("ok"), json::value(std::numeric_limits<double>::quiet_NaN())}, "", "",
                      recordFailure);
    callNuvloFunction(webView, "g", {json::value(std::string("\xff"))}, "", "", recordFailure);
    callNuvloFunction(webView, "h", {json::value(std::numeric_limits<double>::infinity())});
    EXPECT_TRUE(started().empty());
    EXPECT_EQ(failures, (std::vector<std::string>{"JavaScript call f dropped: argument 1 is not JSON-serializable",
                                                  "JavaScript call g dropped: argument 0 is not JSON-serializable"}));
}

TEST_F(PageCallTest, AFailedEvaluationIsReportedOnce)
{
    callNuvloFunction(webView, "window.nuvloX.onThemeChanged", {}, "", "", recordFailure);
    webView->failEvaluation(started().at(0).identifier, "ReferenceError: nuvloX is not defined");
    env.runUntilIdle();
    EXPECT_EQ(failures, (std::vector<std::string>{
                            "JavaScript call window.nuvloX.onThemeChanged failed: ReferenceError: nuvloX is not defined"}));
}

TEST_F(PageCallTest, EventsGoAsANamedArgumentAndTheirFailuresAreDropped)
{
    callNuvloEventHandler(webView, "window.nuvloX && window.nuvloX.onEvent", json::object{{"type", "snapshot"}});
    const auto evaluations = started();
    ASSERT_EQ(evaluations.size(), 1u);
    EXPECT_EQ(evaluations[0].kind, Evaluation::Kind::callAsync);
    EXPECT_EQ(evaluations[0].script, "window.nuvloX && window.nuvloX.onEvent(event)");
    EXPECT_EQ(evaluations[0].arguments, (json::object{{"event", json::object{{"type", "snapshot"}}}}));
    webView->failEvaluation(evaluations[0].identifier, "TypeError");
    env.runUntilIdle();
}

} // namespace
} // namespace nuvlo::testing
