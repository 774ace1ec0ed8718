// Result pages as the page and the user meet them: a bundle whose assets folder holds the result
// page, hosts whose web views take the test's backend port, follow-up capture models on the
// test's client and socket, presence reported on the test's socket, and the test as the page,
// posting messages and reading the calls made into it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "App/AgentTaskCapture/AgentTaskCaptureTest.h"
#include "Platform/Headless/HeadlessWebView.h"
#include "Support/WebView/BackendPort.h"

namespace nuvlo {
class AgentTaskResultWebView;
class AgentTaskWindowPresenceReporter;
} // namespace nuvlo

namespace nuvlo::testing {

class AgentTaskResultTest : public AgentTaskCaptureTest {
protected:
    AgentTaskResultTest();
    ~AgentTaskResultTest() override;

    std::filesystem::path resources() const;
    std::string resultPageURL() const;
    static platform::headless::HeadlessWebView& page(const AgentTaskResultWebView& host);

    // The page posts to "agentTaskBridge", by default from the main frame of the result page.
    bool post(const AgentTaskResultWebView& host, boost::json::object body, bool isMainFrame = true,
              std::optional<std::string> frameURL = std::nullopt);
    // The load finishes; the handshake starts.
    void finishLoad(const AgentTaskResultWebView& host);
    // The port is known, the init arrives and the page acknowledges it; earlier calls are read away.
    void makeReady(const AgentTaskResultWebView& host);

    // The first argument of each call of `function` since the last take, oldest first; the calls
    // are completed as the page would.
    std::vector<boost::json::value> takeCalls(platform::headless::HeadlessWebView& view, const std::string& function);
    // The functions called since the last take, in order; the calls are completed.
    std::vector<std::string> takeCalledFunctions(platform::headless::HeadlessWebView& view);
    // The presence frames the backend received, oldest first.
    std::vector<boost::json::value> presenceFrames() const;

    BackendPort port{0, false};
    std::unique_ptr<AgentTaskWindowPresenceReporter> presence;
};

} // namespace nuvlo::testing
