#include "App/Meeting/Recorder/RecordingBackupLocation.h"

#include <array>
#include <chrono>
#include <climits>

#include "Platform/FileSystem.h"
#include "Platform/NewFileClaim.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/TextError.h"
#include "Support/UnicodeText.h"
#include "Support/UUIDText.h"

namespace nuvlo::meeting {

namespace {

constexpr std::string_view recordingBackupExtension = ".wav";

} // namespace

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
    const auto stamp = "-" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
    const auto distinct = "-" + newUUIDText().substr(0, 8);
    // Even the longer name, told apart, is one file name the system takes.
    const auto room = std::size_t(NAME_MAX) - stamp.size() - distinct.size() - recordingBackupExtension.size();
    const auto stem = std::string(utf8Prefix(baseName, room)) + stamp;
    const std::array<std::string, 2> names{stem + std::string(recordingBackupExtension),
                                           stem + distinct + std::string(recordingBackupExtension)};
    auto claimed = platform::claimNewFile(*platform::environment().fileSystem, [&](std::size_t attempt) {
        return attempt < names.size() ? std::optional(folder / names[attempt]) : std::nullopt;
    });
    if (!claimed)
        throw audio::TextError(claimed.error().description);
    return claimed.value().path;
}

} // namespace nuvlo::meeting
