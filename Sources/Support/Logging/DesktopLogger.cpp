#include "Support/Logging/DesktopLogger.h"

#include <string>

#include "Platform/FileSystem.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/UserDefaults.h"
#include "Support/RunProfileValues.h"
#include "Support/TextChecks.h"

namespace nuvlo {

DesktopLogger& DesktopLogger::shared()
{
    static DesktopLogger* logger = new DesktopLogger; // lives as long as the process
    return *logger;
}

DesktopLogger::DesktopLogger() = default;

DesktopLogger::~DesktopLogger() = default;

void DesktopLogger::log(std::string_view message, std::string_view category)
{
    if (!isEnabled())
        return;
    writeToLog("[" + std::string(category) + "] " + std::string(message));
}

void DesktopLogger::handleLogMessage(const platform::Notification& notification)
{
    if (const auto* text = notification.object.if_string())
        writeToLog(std::string_view(*text));
}

bool DesktopLogger::openLogFile(const std::filesystem::path& file)
{
    auto opened = platform::environment().fileSystem->openForAppending(file);
    if (!opened)
        return false;
    logFileHandle_ = std::move(opened.value());
    logFileURL_ = file;
    return true;
}

void DesktopLogger::closeLogFile()
{
    logFileHandle_.reset();
    logFileURL_.reset();
    RunProfileValues::userDefaults()->set(enabledDefaultsKey, false);
}

void DesktopLogger::writeToLog(std::string_view text)
{
    if (!isEnabled() || !logFileHandle_)
        return;
    auto now = runtime::Runtime::isInstalled() ? runtime::Runtime::current().clock().wallNow()
                                               : std::chrono::system_clock::now();
    std::string line = "[" + dateFormatter_.format(now) + "] " + std::string(text) + "\n";
    // A line that is not text cannot be encoded as UTF-8 and is dropped whole.
    if (!isValidUTF8(line))
        return;
    (void)logFileHandle_->append(line);
}

} // namespace nuvlo
