#include "Support/Chromium/ChromiumHarness.h"

namespace nuvlo::testing {

ChromiumHarness::ChromiumHarness(RuntimeTestEnvironment& env)
    : env_(env)
{
    connection_ = run(DevToolsConnection::connect(browser_.webSocketURL()), "connecting to the browser");
}

void ChromiumHarness::waitUntil(const std::function<bool()>& done, const std::string& what)
{
    if (!env_.runUntil(done, answerBound))
        throw std::runtime_error("Chromium did not answer within 30 s: " + what);
}

} // namespace nuvlo::testing
