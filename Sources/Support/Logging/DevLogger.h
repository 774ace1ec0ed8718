// The program's log front end: error, warning and information entries, each with the name of the
// component that speaks. Entries go, on the main thread, to the log-file sink DesktopLogger.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo {

enum class DevLogLevel { error, warning, info };

struct DevLogEntry {
    DevLogLevel level;
    std::string text; // the level prefix and the message, e.g. "[WARN] slow"
    std::optional<std::string> context;

    bool operator==(const DevLogEntry&) const = default;
};

class DevLogger {
public:
    using Tap = std::function<void(const DevLogEntry&)>;

    static DevLogger& shared();

    // Each returns at once, from any thread, and cannot fail.
    void error(std::string_view message, std::optional<std::string_view> context = std::nullopt);
    void warning(std::string_view message, std::optional<std::string_view> context = std::nullopt);
    void info(std::string_view message, std::optional<std::string_view> context = std::nullopt);

    // Lets tests see every entry as it is made, on the calling thread, whatever the sink does.
    [[nodiscard]] runtime::Subscription tap(Tap tap);

private:
    DevLogger() = default;

    void record(DevLogLevel level, std::string_view prefix, std::string_view message,
                std::optional<std::string_view> context);
    void notifyTaps(const DevLogEntry& entry);
    static void logToDesktop(const std::string& text, const std::optional<std::string>& context);

    std::atomic<bool> tapped_{false};
    std::mutex tapsMutex_;
    std::uint64_t nextTap_ = 0;
    std::map<std::uint64_t, Tap> taps_;
};

} // namespace nuvlo
