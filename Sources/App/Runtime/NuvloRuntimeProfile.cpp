#include "App/Runtime/NuvloRuntimeProfile.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "App/Runtime/ValidationSessionManifestError.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/Coding.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/UserDefaults.h"

namespace nuvlo {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view rejected = "Validation launch rejected: ";
constexpr std::string_view option = "--validation-session";

NuvloRuntimeProfile::BootstrapResult rejection(std::string_view reason)
{
    return NuvloRuntimeProfile::BootstrapResult::failure(fmt::format("{}{}", rejected, reason));
}

NuvloRuntimeProfile& currentProfile()
{
    static NuvloRuntimeProfile profile = NuvloRuntimeProfile::normal();
    return profile;
}

// A folder path in its directory form, ending in a separator.
fs::path asDirectory(fs::path path)
{
    return path.has_filename() ? path / "" : path;
}

ValidationSessionManifest loadManifest(const fs::path& file, const fs::path& sessionBaseURL)
{
    auto& files = *platform::environment().fileSystem;
    auto contents = files.readFile(file);
    if (!contents)
        throw std::runtime_error(contents.error().description);
    return json::decodeJSON<ValidationSessionManifest>(contents.value()).validated(sessionBaseURL, files);
}

} // namespace

NuvloRuntimeProfile::BootstrapResult NuvloRuntimeProfile::bootstrap(const std::vector<std::string>& arguments)
{
    return bootstrap(arguments, sessionBaseURL(platform::environment().processInfo->homeDirectory()));
}

NuvloRuntimeProfile::BootstrapResult NuvloRuntimeProfile::bootstrap(const std::vector<std::string>& arguments,
                                                                    const fs::path& sessionBaseURL)
{
    auto count = std::count(arguments.begin(), arguments.end(), option);
    if (count == 0)
        return BootstrapResult::success(normal());
    if (count > 1)
        return rejection("--validation-session may be supplied only once.");
    auto index = std::size_t(std::find(arguments.begin(), arguments.end(), option) - arguments.begin());
    if (index + 1 == arguments.size())
        return rejection("missing --validation-session value.");
    const std::string& value = arguments[index + 1];
    if (!value.starts_with('/'))
        return rejection("manifest path must be absolute.");
    try {
        return BootstrapResult::success(validation(loadManifest(fs::path(value).lexically_normal(), sessionBaseURL)));
    } catch (const ValidationSessionManifestError& error) {
        return rejection(error.errorDescription());
    } catch (const std::exception& error) {
        return rejection(fmt::format("could not load manifest ({}).", error.what()));
    }
}

fs::path NuvloRuntimeProfile::sessionBaseURL(const fs::path& realHome)
{
    return asDirectory((realHome / "Library/Application Support/NuvloValidation/sessions").lexically_normal());
}

const NuvloRuntimeProfile& NuvloRuntimeProfile::current() { return currentProfile(); }

void NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile profile) { currentProfile() = std::move(profile); }

fs::path NuvloRuntimeProfile::localHomeURL()
{
    return current().localHomeURL(platform::environment().processInfo->homeDirectory());
}

bool NuvloRuntimeProfile::suppressesAmbientBehavior() { return current().suppressesAmbientBehaviorValue(); }

bool NuvloRuntimeProfile::skipsFirstRunPermissionGate() { return current().skipsFirstRunPermissionGateValue(); }

std::shared_ptr<platform::UserDefaultsStore> NuvloRuntimeProfile::userDefaults()
{
    auto& defaults = *platform::environment().userDefaults;
    if (const auto* manifest = current().manifest()) {
        if (auto suite = defaults.suite(manifest->credentialNamespace))
            return suite;
    }
    return defaults.standard();
}

fs::path NuvloRuntimeProfile::localHomeURL(const fs::path& realHome) const
{
    if (!manifest_)
        return asDirectory(realHome);
    return asDirectory(fs::path(std::string(manifest_->sessionRoot.path())) / "home");
}

bool NuvloRuntimeProfile::suppressesAmbientBehaviorValue() const
{
    if (!manifest_)
        return false;
    if (manifest_->freshInstall != true)
        return true;
    return manifest_->suppressAmbientBehavior == true;
}

bool NuvloRuntimeProfile::skipsFirstRunPermissionGateValue() const
{
    return manifest_ && manifest_->freshInstall != true;
}

} // namespace nuvlo
