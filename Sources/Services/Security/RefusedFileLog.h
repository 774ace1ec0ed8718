// Tells the log why a local file was refused or could not be read, once for each new reason: the
// files are looked at again on every request or probe, and a standing refusal is said once.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "Platform/SystemLog.h"

namespace nuvlo::platform {
struct FileError;
}

namespace nuvlo {

class RefusedFileLog {
public:
    explicit RefusedFileLog(platform::SystemLogger logger);

    // Any thread.
    void refused(const std::filesystem::path& file, const platform::FileError& error);
    // The file was read (or is gone): a later refusal is said again.
    void forget(const std::filesystem::path& file);

private:
    platform::SystemLogger logger_;
    std::mutex mutex_;
    std::map<std::filesystem::path, std::string> said_;
};

} // namespace nuvlo
