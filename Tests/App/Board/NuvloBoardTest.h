// Board and conversation pages as the page, the user and the system meet them: the result pages'
// bundle with the board's two pages and a status icon, an application delegate with a status-bar
// manager on the test's client, and the test as the page, posting messages and reading the events
// sent into it.
#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/json/object.hpp>

#include "App/AgentTaskResult/AgentTaskResultTest.h"
#include "Platform/Runtime/Subscription.h"

namespace nuvlo {
class AppDelegate;
class NuvloBoardWebView;
} // namespace nuvlo

namespace nuvlo::testing {

class NuvloBoardTest : public AgentTaskResultTest {
protected:
    NuvloBoardTest();
    ~NuvloBoardTest() override;

    std::string boardPageURL(bool conversation = false) const;
    static platform::headless::HeadlessWebView& pageOf(const NuvloBoardWebView& host);

    // The page posts to "nuvloBoardBridge", by default from the main frame of its own page.
    bool postBoard(const NuvloBoardWebView& host, boost::json::object body, bool isMainFrame = true,
                   std::optional<std::string> frameURL = std::nullopt);
    // "nuvloBoardReady" with a trusted port; the events sent so far are read away.
    void makeBoardReady(const NuvloBoardWebView& host);
    // The payload of each `window.nuvloBoardBridge.<event>` call since the last take, oldest first;
    // the calls are completed.
    std::vector<boost::json::object> takeEvents(const NuvloBoardWebView& host, const std::string& event);
    // Every event sent since the last take, in order, by name; the calls are completed.
    std::vector<std::pair<std::string, boost::json::object>> takeAllEvents(const NuvloBoardWebView& host);
    std::vector<std::string> takeEventNames(const NuvloBoardWebView& host);
    // The program log's lines so far that contain `text`.
    std::size_t logLinesContaining(const std::string& text);

    std::shared_ptr<AppDelegate> delegate;

private:
    std::mutex devLinesMutex_;
    std::vector<std::string> devLines_;
    runtime::Subscription devLog_;
};

} // namespace nuvlo::testing
