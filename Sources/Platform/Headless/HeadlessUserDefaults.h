// Preference stores kept as one JSON file per domain in a preferences folder
// ($HOME/Library/Preferences for the running application).
#pragma once

#include <filesystem>
#include <map>
#include <mutex>

#include "Platform/UserDefaults.h"

namespace nuvlo::platform {
class FileSystem;
}

namespace nuvlo::platform::headless {

class HeadlessUserDefaults final : public UserDefaults {
public:
    // `standardDomain` names the standard store's file (the bundle identifier).
    HeadlessUserDefaults(std::shared_ptr<FileSystem> fileSystem, std::filesystem::path preferencesDirectory,
                         std::string standardDomain);

    std::shared_ptr<UserDefaultsStore> standard() override;
    std::shared_ptr<UserDefaultsStore> suite(std::string_view name) override;

    // Refused: the empty name, the global domain, the application's own domain, and names that
    // cannot be one file name inside the preferences folder.
    bool refusesSuiteName(std::string_view name) const;
    std::filesystem::path fileFor(std::string_view domain) const;

private:
    std::shared_ptr<UserDefaultsStore> store(const std::string& domain, std::string suiteName);

    std::shared_ptr<FileSystem> fileSystem_;
    std::filesystem::path directory_;
    std::string standardDomain_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<UserDefaultsStore>, std::less<>> stores_;
};

} // namespace nuvlo::platform::headless
