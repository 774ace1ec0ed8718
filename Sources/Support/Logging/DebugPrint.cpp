#include "Support/Logging/DebugPrint.h"

#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/post.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Runtime.h"
#include "Support/Logging/DesktopLogger.h"

namespace nuvlo {

namespace {

void writeToStandardOutput(std::string_view text)
{
    if (platform::hasEnvironment() && platform::environment().processInfo) {
        platform::environment().processInfo->standardOutput().write(text);
        return;
    }
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

} // namespace

std::string printedWithFraction(double value)
{
    if (std::isfinite(value) && value == std::trunc(value) && std::abs(value) < 1e15)
        return fmt::format("{:.1f}", value);
    return fmt::format("{}", value);
}

void debugPrintItems(const std::vector<std::string>& items, std::string_view separator, std::string_view terminator)
{
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            joined += separator;
        joined += items[i];
    }
    writeToStandardOutput(joined + std::string(terminator));
    if (!runtime::Runtime::isInstalled())
        return;
    boost::asio::post(runtime::Runtime::current().mainExecutor(), [joined = std::move(joined)] {
        auto& sink = DesktopLogger::shared();
        if (sink.isEnabled())
            sink.log("[PRINT] " + joined, "Debug");
    });
}

} // namespace nuvlo
