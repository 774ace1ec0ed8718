#include "Support/Logging/DevLogger.h"

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/post.hpp>

#include "Platform/Runtime/Runtime.h"
#include "Support/Logging/DesktopLogger.h"

namespace nuvlo {

DevLogger& DevLogger::shared()
{
    static DevLogger* logger = new DevLogger; // never destroyed: logging stays usable during exit
    return *logger;
}

void DevLogger::error(std::string_view message, std::optional<std::string_view> context)
{
    record(DevLogLevel::error, "[ERROR] ", message, context);
}

void DevLogger::warning(std::string_view message, std::optional<std::string_view> context)
{
    record(DevLogLevel::warning, "[WARN] ", message, context);
}

void DevLogger::info(std::string_view message, std::optional<std::string_view> context)
{
    record(DevLogLevel::info, "[INFO] ", message, context);
}

runtime::Subscription DevLogger::tap(Tap tap)
{
    std::lock_guard lock(tapsMutex_);
    auto id = nextTap_++;
    taps_.emplace(id, std::move(tap));
    tapped_ = true;
    return runtime::Subscription([this, id] {
        std::lock_guard lock(tapsMutex_);
        taps_.erase(id);
        tapped_ = !taps_.empty();
    });
}

void DevLogger::record(DevLogLevel level, std::string_view prefix, std::string_view message,
                       std::optional<std::string_view> context)
{
    DevLogEntry entry{level, std::string(prefix) + std::string(message),
                      context ? std::optional<std::string>(*context) : std::nullopt};
    if (tapped_)
        notifyTaps(entry);
    if (!runtime::Runtime::isInstalled())
        return;
    boost::asio::post(runtime::Runtime::current().mainExecutor(),
                      [text = std::move(entry.text), context = std::move(entry.context)] {
                          logToDesktop(text, context);
                      });
}

void DevLogger::notifyTaps(const DevLogEntry& entry)
{
    std::lock_guard lock(tapsMutex_);
    for (const auto& [id, tap] : taps_)
        tap(entry);
}

void DevLogger::logToDesktop(const std::string& text, const std::optional<std::string>& context)
{
    auto& sink = DesktopLogger::shared();
    if (!sink.isEnabled())
        return;
    if (context)
        sink.log("[" + *context + "] " + text, *context);
    else
        sink.log(" " + text, "General");
}

} // namespace nuvlo
