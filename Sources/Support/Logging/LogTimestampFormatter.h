// Formats wall-clock times as "yyyy-MM-dd HH:mm:ss.SSS" in the current locale and time zone.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Platform/Runtime/Clock.h"

namespace nuvlo {

class LogTimestampFormatter {
public:
    static constexpr const char* pattern = "yyyy-MM-dd HH:mm:ss.SSS";

    // The current time zone, or the one named by its identifier (such as "UTC").
    explicit LogTimestampFormatter(std::optional<std::string> timeZoneID = std::nullopt);
    ~LogTimestampFormatter();
    LogTimestampFormatter(const LogTimestampFormatter&) = delete;
    LogTimestampFormatter& operator=(const LogTimestampFormatter&) = delete;

    std::string format(runtime::WallTime time) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace nuvlo
