#include "App/Runtime/NuvloRuntimeProfile.h"

#include <algorithm>
#include <stdexcept>

#include <fmt/format.h>

#include "App/Runtime/ValidationSessionManifestError.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/Coding.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Services/Security/LocalFileTrust.h"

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
    // Opened without blocking and checked before it is read: a FIFO or device never stalls the start.
    auto contents = files.readRegularFile(file, LocalFileTrust::sizeLimit);
    if (!contents)
        throw std::runtime_error(contents.error().description);
    return json::decodeJSON<ValidationSessionManifest>(contents.value().bytes).validated(sessionBaseURL, files);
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

void NuvloRuntimeProfile::setCurrent(NuvloRuntimeProfile profile)
{
    RunProfileValues::setCurrent(profile.values());
    currentProfile() = std::move(profile);
}

fs::path NuvloRuntimeProfile::localHomeURL() { return RunProfileValues::localHomeURL(); }

bool NuvloRuntimeProfile::suppressesAmbientBehavior() { return RunProfileValues::current().suppressesAmbientBehavior; }

bool NuvloRuntimeProfile::skipsFirstRunPermissionGate() { return RunProfileValues::current().skipsFirstRunPermissionGate; }

std::shared_ptr<platform::UserDefaultsStore> NuvloRuntimeProfile::userDefaults() { return RunProfileValues::userDefaults(); }

RunProfileValues NuvloRuntimeProfile::values() const
{
    if (!manifest_)
        return {};
    const bool freshInstall = manifest_->freshInstall == true;
    return {.isValidation = true,
            .sessionHome = asDirectory(fs::path(std::string(manifest_->sessionRoot.path())) / "home"),
            .sessionRoot = fs::path(std::string(manifest_->sessionRoot.path())),
            .defaultsSuite = manifest_->credentialNamespace,
            .credentialNamespace = manifest_->credentialNamespace,
            .backendURL = std::string(manifest_->backendURL.buffer()),
            .suppressesAmbientBehavior = !freshInstall || manifest_->suppressAmbientBehavior == true,
            .skipsFirstRunPermissionGate = !freshInstall};
}

} // namespace nuvlo
