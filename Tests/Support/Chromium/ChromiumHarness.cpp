#include "Support/Chromium/ChromiumHarness.h"

namespace nuvlo::testing {

ChromiumHarness::ChromiumHarness(RuntimeTestEnvironment& env)
    : env_(env)
{
    connection_ = run(DevToolsConnection::connect(browser_.webSocketURL()), "connecting to the browser");
}

boost::asio::awaitable<std::string> ChromiumHarness::takeTarget()
{
    if (!std::exchange(startTabTaken_, true)) {
        const auto targets = co_await connection_->call("Target.getTargets");
        for (const auto& info : targets.at("targetInfos").as_array())
            if (info.at("type") == "page")
                co_return std::string(info.at("targetId").as_string());
    }
    boost::json::object params;
    params["url"] = "about:blank";
    const auto created = co_await connection_->call("Target.createTarget", std::move(params));
    co_return std::string(created.at("targetId").as_string());
}

void ChromiumHarness::waitUntil(const std::function<bool()>& done, const std::string& what)
{
    if (!env_.runUntil(done, answerBound))
        throw std::runtime_error("Chromium did not answer within 30 s: " + what);
}

} // namespace nuvlo::testing
