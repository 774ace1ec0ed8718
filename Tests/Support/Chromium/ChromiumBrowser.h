// Debian's Chromium, headless, in a process group of its own with a fresh profile, for running
// the page scripts for real. Starting it is waiting for I/O: bounded in real time, and a browser
// that does not come up fails the test loudly.
#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "Support/ChildProcessGroup.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::testing {

class ChromiumBrowser {
public:
    // Throws std::runtime_error when the browser has not announced its DevTools port within `bound`.
    explicit ChromiumBrowser(std::chrono::seconds bound = std::chrono::seconds(60));

    // ws://127.0.0.1:<port>/devtools/browser/<id>
    const std::string& webSocketURL() const { return webSocketURL_; }

private:
    TemporaryDirectory profile_;
    std::unique_ptr<ChildProcessGroup> process_;
    std::string webSocketURL_;
};

} // namespace nuvlo::testing
