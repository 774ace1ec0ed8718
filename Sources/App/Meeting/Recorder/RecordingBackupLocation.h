// Where a recording keeps its local backups: a new folder "<UUID>" under the home's
// "Documents/Nuvlo/Recordings" for each recording start, and in it one file per capture,
// "<base name>-<seconds since 1970>.wav", told apart by a UUID prefix when anything has that name.
#pragma once

#include <filesystem>
#include <string>

namespace nuvlo::meeting {

struct RecordingBackupLocation {
    // Throws TextError with the file system's description when the folder cannot be made.
    static std::filesystem::path makeFolder();
    // Makes the backup's file, new and empty, directly in the folder: exclusively and never through
    // a link, so a name that anything already has (a dangling link included) takes the UUID prefix.
    // The base name is cut at a character boundary so that the name fits in the system's limit
    // for one name. Throws TextError with the file system's description when it cannot be made.
    static std::filesystem::path fileURL(const std::filesystem::path& folder, const std::string& baseName);
};

} // namespace nuvlo::meeting
