#include "App/Meeting/Recorder/RecordingBackupLocation.h"

#include <chrono>

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/TextError.h"
#include "Support/UUIDText.h"

namespace nuvlo::meeting {

std::filesystem::path RecordingBackupLocation::makeFolder()
{
    auto& environment = platform::environment();
    const auto folder = environment.processInfo->homeDirectory() / "Documents/Nuvlo/Recordings" / newUUIDText();
    if (auto made = environment.fileSystem->createDirectories(folder); !made)
        throw audio::TextError(made.error().description);
    return folder;
}

std::filesystem::path RecordingBackupLocation::fileURL(const std::filesystem::path& folder, const std::string& baseName)
{
    const auto now = runtime::Runtime::current().clock().wallNow().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(now).count();
    const auto stem = baseName + "-" + std::to_string(seconds);
    auto path = folder / (stem + ".wav");
    if (platform::environment().fileSystem->fileExists(path))
        path = folder / (stem + "-" + newUUIDText().substr(0, 8) + ".wav");
    return path;
}

} // namespace nuvlo::meeting
