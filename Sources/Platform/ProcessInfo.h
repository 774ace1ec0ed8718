// The running process: its arguments, environment, identity and standard streams.
#pragma once

#include <compare>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nuvlo::platform {

class OutputStream {
public:
    virtual ~OutputStream() = default;
    // Returns once all of `text` is handed to the stream.
    virtual void write(std::string_view text) = 0;
};

class InputStream {
public:
    virtual ~InputStream() = default;
    // Up to `maximum` bytes; empty at the end of the stream.
    virtual std::string read(std::size_t maximum) = 0;
};

struct OperatingSystemVersion {
    int majorVersion = 0;
    int minorVersion = 0;
    int patchVersion = 0;
    auto operator<=>(const OperatingSystemVersion&) const = default;
};

// How hot the machine runs, coolest first.
enum class ThermalState { nominal, fair, serious, critical };

class ProcessInfo {
public:
    // Posted on the notification centre whenever the thermal state changes.
    static constexpr const char* thermalStateDidChangeNotification = "ProcessInfoThermalStateDidChange";

    virtual ~ProcessInfo() = default;

    // All arguments, the program path first.
    virtual const std::vector<std::string>& arguments() const = 0;
    virtual std::optional<std::string> environmentValue(std::string_view name) const = 0;
    // The current user's real home folder ($HOME; the account's entry when HOME is unset or empty).
    virtual std::filesystem::path homeDirectory() const = 0;
    virtual std::filesystem::path currentDirectory() const = 0;
    virtual std::int64_t processIdentifier() const = 0;
    virtual std::uint32_t userID() const = 0;
    virtual OperatingSystemVersion operatingSystemVersion() const = 0;
    virtual ThermalState thermalState() const { return ThermalState::nominal; }

    virtual InputStream& standardInput() = 0;
    virtual OutputStream& standardOutput() = 0;
    virtual OutputStream& standardError() = 0;
};

} // namespace nuvlo::platform
