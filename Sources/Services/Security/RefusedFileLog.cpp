#include "Services/Security/RefusedFileLog.h"

#include "Platform/FileSystem.h"

namespace nuvlo {

RefusedFileLog::RefusedFileLog(platform::SystemLogger logger)
    : logger_(std::move(logger))
{
}

void RefusedFileLog::refused(const std::filesystem::path& file, const platform::FileError& error)
{
    {
        std::lock_guard lock(mutex_);
        auto& said = said_[file];
        if (said == error.description)
            return;
        said = error.description;
    }
    logger_.error("⚠️ NUVLO: Skipping a local file: " + error.description);
}

void RefusedFileLog::forget(const std::filesystem::path& file)
{
    std::lock_guard lock(mutex_);
    said_.erase(file);
}

} // namespace nuvlo
