// Where a recording keeps its local backups: a new folder "<UUID>" under the home's
// "Documents/Nuvlo/Recordings" for each recording start, and in it one file per capture,
// "<base name>-<seconds since 1970>.wav", told apart by a UUID prefix when that name is taken.
#pragma once

#include <filesystem>
#include <string>

namespace nuvlo::meeting {

struct RecordingBackupLocation {
    // Throws TextError with the file system's description when the folder cannot be made.
    static std::filesystem::path makeFolder();
    static std::filesystem::path fileURL(const std::filesystem::path& folder, const std::string& baseName);
};

} // namespace nuvlo::meeting
