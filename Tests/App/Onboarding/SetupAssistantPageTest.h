// The setup assistant page on the headless web view, played as the page: actions posted from the
// setup page's main frame, and the DOM events native code sent back, collected by event name.
#pragma once

#include <fstream>
#include <map>

#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/Onboarding/SetupAssistantWebView.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/WebView.h"
#include "Support/Logging/DevLogger.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {

class SetupAssistantPageTest : public AppDelegateTest {
protected:
    SetupAssistantPageTest()
    {
        run(client().updatePortAndCheckStatus()).value();
        std::filesystem::create_directories(pagePath().parent_path());
        std::ofstream(pagePath()) << "<html></html>";
        SetupAssistantWebView::Callbacks callbacks;
        callbacks.onRestartRequested = [this] { requests.push_back("restart"); };
        callbacks.onCloseRequested = [this] { requests.push_back("close"); };
        callbacks.onGrowForConversationRequested = [this] { requests.push_back("grow"); };
        view = SetupAssistantWebView::make(client(), std::move(callbacks), {});
        webView = platform->webViews->webViews().back();
        env.runUntilIdle();
    }
    ~SetupAssistantPageTest() override
    {
        view.reset();
        env.runUntilIdle();
    }

    std::filesystem::path pagePath() const
    {
        return *platform->mainBundle->resourcePath() / "SetupAssistantWebAssets/src/entries/setup-assistant.html";
    }
    void post(boost::json::value body, bool mainFrame = true, std::string frame = {})
    {
        webView->postScriptMessage("setupAssistant", std::move(body), frame.empty() ? FileURL::fromPath(pagePath().string()) : frame,
                                   mainFrame);
        env.settle();
    }
    void act(const std::string& name, boost::json::object payload = {}, boost::json::value requestId = "r1")
    {
        post({{"name", name}, {"payload", std::move(payload)}, {"requestId", std::move(requestId)}});
    }
    // The details of the `name` events sent since the last call, each evaluation completed.
    std::vector<boost::json::object> events(const std::string& name)
    {
        env.runUntilIdle();
        const std::string start = "window.dispatchEvent(new CustomEvent('";
        for (const auto& evaluation : webView->pendingEvaluations()) {
            const auto& script = evaluation.script;
            const auto quote = script.find('\'', start.size());
            const auto detail = script.find("{ detail: ");
            if (script.starts_with(start) && quote != std::string::npos && detail != std::string::npos)
                sent_[script.substr(start.size(), quote - start.size())].push_back(
                    json::parse(script.substr(detail + 10, script.size() - detail - 10 - 5)).as_object());
            webView->completeEvaluation(evaluation.identifier, nullptr);
        }
        return std::exchange(sent_[name], {});
    }
    std::vector<boost::json::object> results() { return events("setupAssistantActionResult"); }
    // The only result so far.
    boost::json::object onlyResult()
    {
        auto found = results();
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? boost::json::object{} : found.front();
    }
    std::vector<std::string> setupLines()
    {
        std::vector<std::string> found;
        for (const auto& entry : entries)
            if (entry.context == "SetupAssistant")
                found.push_back(entry.text);
        entries.clear();
        return found;
    }
    static boost::json::object result(std::string status, std::string message, boost::json::object payload = {},
                                      std::string requestId = "r1")
    {
        return {{"requestId", std::move(requestId)},
                {"status", std::move(status)},
                {"message", std::move(message)},
                {"resultPayload", std::move(payload)}};
    }

    std::shared_ptr<SetupAssistantWebView> view;
    std::shared_ptr<platform::headless::HeadlessWebView> webView;
    std::vector<std::string> requests;
    std::vector<DevLogEntry> entries;
    runtime::Subscription tap = DevLogger::shared().tap([this](const DevLogEntry& entry) { entries.push_back(entry); });

private:
    std::map<std::string, std::vector<boost::json::object>> sent_;
};

} // namespace nuvlo::testing
