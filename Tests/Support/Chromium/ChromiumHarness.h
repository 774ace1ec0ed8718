// Runs pages in headless Chromium for tests: one browser and DevTools connection per harness,
// and a synchronous face for the test, which drives the main executor until the browser answers.
// Waiting for the browser is waiting for I/O: each wait is bounded in real time and fails loudly.
#pragma once

#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Support/Chromium/ChromiumBrowser.h"
#include "Support/Chromium/DevToolsConnection.h"
#include "Support/RuntimeTestEnvironment.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {

class ChromiumHarness {
public:
    static constexpr std::chrono::seconds answerBound{30};

    explicit ChromiumHarness(RuntimeTestEnvironment& env);

    DevToolsConnection& connection() { return *connection_; }
    RuntimeTestEnvironment& environment() { return env_; }

    // Runs `task` on the main executor until it ends; throws its failure, or std::runtime_error
    // when it has not ended within `answerBound`.
    template <class T>
    T run(boost::asio::awaitable<T> task, const std::string& what)
    {
        StartedTask<T> started(std::move(task));
        if (!env_.runUntil([&] { return started.done(); }, answerBound))
            throw std::runtime_error("Chromium did not answer within 30 s: " + what);
        if constexpr (!std::is_void_v<T>)
            return std::move(started.value());
        else
            started.value();
    }

    // A tab for a page: the one the browser opened with, the first time, and a new one after.
    boost::asio::awaitable<std::string> takeTarget();

    // Drives the main executor until `done` holds, or fails after `answerBound`.
    void waitUntil(const std::function<bool()>& done, const std::string& what);

private:
    RuntimeTestEnvironment& env_;
    ChromiumBrowser browser_;
    std::shared_ptr<DevToolsConnection> connection_;
    bool startTabTaken_ = false;
};

} // namespace nuvlo::testing
