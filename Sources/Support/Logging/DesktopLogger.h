// The log-file sink of DevLogger and debugPrint. It starts disabled and without a file, and the
// application never switches it on, so every line is dropped at the first test. Used on the
// main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

#include "Platform/Runtime/Observable.h"
#include "Support/Logging/LogTimestampFormatter.h"

namespace nuvlo::platform {
class AppendingFile;
struct Notification;
} // namespace nuvlo::platform

namespace nuvlo {

class DesktopLogger {
public:
    // The switch in the run profile's user defaults; the teardown stores false under it.
    static constexpr const char* enabledDefaultsKey = "DesktopLoggingEnabled";

    static DesktopLogger& shared();

    bool isEnabled() const { return isEnabled_.get(); }
    runtime::Observable<bool>& enabledState() { return isEnabled_; }
    const std::optional<std::filesystem::path>& logFileURL() const { return logFileURL_; }

    // Writes "[<category>] <message>" as one timestamped line while enabled with an open file.
    void log(std::string_view message, std::string_view category);

    // Writes a notification's object as a line when it is text; other objects are ignored.
    // No notification is registered for it.
    void handleLogMessage(const platform::Notification& notification);

    // What a switch for the sink would use; nothing in the application calls these.
    void setEnabled(bool enabled) { isEnabled_.set(enabled); }
    // Opens `file` for appending through the file-system port; false when it cannot be opened.
    bool openLogFile(const std::filesystem::path& file);
    // The teardown: closes and forgets the file, and stores false under the switch.
    void closeLogFile();

private:
    DesktopLogger();
    ~DesktopLogger();

    void writeToLog(std::string_view text);

    runtime::Observable<bool> isEnabled_{false};
    std::optional<std::filesystem::path> logFileURL_;
    std::unique_ptr<platform::AppendingFile> logFileHandle_;
    LogTimestampFormatter dateFormatter_;
};

} // namespace nuvlo
