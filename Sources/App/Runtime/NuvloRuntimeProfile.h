// The run profile of the process: the normal profile, or a validation session described by its
// manifest. The entry point settles it once from the command line, before anything else starts.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "App/Runtime/ValidationSessionManifest.h"
#include "Support/RunProfileValues.h"

namespace nuvlo::platform {
class UserDefaultsStore;
}

namespace nuvlo {

class NuvloRuntimeProfileBootstrapResult;

class NuvloRuntimeProfile {
public:
    using BootstrapResult = NuvloRuntimeProfileBootstrapResult;

    static NuvloRuntimeProfile normal() { return NuvloRuntimeProfile(std::nullopt); }
    static NuvloRuntimeProfile validation(ValidationSessionManifest manifest)
    {
        return NuvloRuntimeProfile(std::move(manifest));
    }

    bool isValidation() const { return manifest_.has_value(); }
    // The validated manifest of a validation session; null in the normal profile.
    const ValidationSessionManifest* manifest() const { return manifest_ ? &*manifest_ : nullptr; }

    bool operator==(const NuvloRuntimeProfile&) const = default;

    // Settles the profile from all process arguments (the program path first), with the sessions
    // folder under the real home. Needs the installed platform (process and file system).
    static BootstrapResult bootstrap(const std::vector<std::string>& arguments);
    // Never throws: every problem is a failure.
    static BootstrapResult bootstrap(const std::vector<std::string>& arguments,
                                     const std::filesystem::path& sessionBaseURL);
    // "$HOME/Library/Application Support/NuvloValidation/sessions/" with dot components folded.
    static std::filesystem::path sessionBaseURL(const std::filesystem::path& realHome);

    // The process-wide profile: normal until the entry point stores the bootstrap result.
    static const NuvloRuntimeProfile& current();
    // Written once by the entry point before any other thread exists, together with the values
    // services read (RunProfileValues); tests reset it.
    static void setCurrent(NuvloRuntimeProfile profile);

    // Derived from `current` on every read.
    static std::filesystem::path localHomeURL();
    static bool suppressesAmbientBehavior();
    static bool skipsFirstRunPermissionGate();
    static std::shared_ptr<platform::UserDefaultsStore> userDefaults();

    // What services need of this profile.
    RunProfileValues values() const;

private:
    explicit NuvloRuntimeProfile(std::optional<ValidationSessionManifest> manifest)
        : manifest_(std::move(manifest))
    {
    }

    std::optional<ValidationSessionManifest> manifest_;
};

// The outcome of settling the profile: the profile to run in, or the message to show.
class NuvloRuntimeProfileBootstrapResult {
public:
    static NuvloRuntimeProfileBootstrapResult success(NuvloRuntimeProfile profile)
    {
        return NuvloRuntimeProfileBootstrapResult(std::move(profile));
    }
    // `message` is complete and begins with "Validation launch rejected: ".
    static NuvloRuntimeProfileBootstrapResult failure(std::string message)
    {
        return NuvloRuntimeProfileBootstrapResult(std::move(message));
    }

    bool isSuccess() const { return std::holds_alternative<NuvloRuntimeProfile>(value_); }
    const NuvloRuntimeProfile& profile() const { return std::get<NuvloRuntimeProfile>(value_); }
    const std::string& failureMessage() const { return std::get<std::string>(value_); }

    bool operator==(const NuvloRuntimeProfileBootstrapResult&) const = default;

private:
    explicit NuvloRuntimeProfileBootstrapResult(std::variant<NuvloRuntimeProfile, std::string> value)
        : value_(std::move(value))
    {
    }

    std::variant<NuvloRuntimeProfile, std::string> value_;
};

} // namespace nuvlo
