// What services read of the process's run profile: where the local home is, which defaults store
// they use, and a validation session's backend address. The entry point stores it when it settles
// the profile; until then it is the normal profile's. Written once, before other threads start.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace nuvlo::platform {
class UserDefaultsStore;
}

namespace nuvlo {

struct RunProfileValues {
    bool isValidation = false;
    // A validation session's own home folder (in directory form); the normal profile uses the real one.
    std::optional<std::filesystem::path> sessionHome;
    // A validation session's root folder, which holds its fixtures.
    std::optional<std::filesystem::path> sessionRoot;
    // A validation session's defaults suite.
    std::optional<std::string> defaultsSuite;
    // A validation session's prefix of every keychain key.
    std::optional<std::string> credentialNamespace;
    // A validation session's backend address; it wins over --backend-url.
    std::optional<std::string> backendURL;
    bool suppressesAmbientBehavior = false;
    bool skipsFirstRunPermissionGate = false;

    bool operator==(const RunProfileValues&) const = default;

    // The session's home, or `realHome` in directory form.
    std::filesystem::path localHomeURL(const std::filesystem::path& realHome) const;

    static const RunProfileValues& current();
    static void setCurrent(RunProfileValues values);

    // From `current` and the installed platform.
    static std::filesystem::path localHomeURL();
    // The session's suite when the platform gives one, the standard store otherwise.
    static std::shared_ptr<platform::UserDefaultsStore> userDefaults();
};

} // namespace nuvlo
