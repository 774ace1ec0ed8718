#include "Services/Security/BackendCredentialStore.h"

#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"

namespace nuvlo {

BackendCredentialStore::BackendCredentialStore(std::shared_ptr<platform::FileSystem> fileSystem,
                                               std::filesystem::path fileURL, std::uint32_t userID)
    : fileSystem_(std::move(fileSystem))
    , fileURL_(std::move(fileURL))
    , userID_(userID)
{
}

std::shared_ptr<BackendCredentialStore> BackendCredentialStore::shared()
{
    static const auto* const store = new std::shared_ptr<BackendCredentialStore>(std::make_shared<BackendCredentialStore>(
        platform::environment().fileSystem, credentialsFile(NuvloRuntimeProfile::localHomeURL()),
        platform::environment().processInfo->userID()));
    return *store;
}

std::filesystem::path BackendCredentialStore::credentialsFile(const std::filesystem::path& localHome)
{
    return localHome / ".nuvlo" / "runtime" / "backend_credentials.json";
}

std::optional<BackendCredentials> BackendCredentialStore::currentCredentials()
{
    std::lock_guard guard(lock_);
    return readIfChanged();
}

std::optional<BackendCredentials> BackendCredentialStore::readIfChanged()
{
    const auto signature = FileSignature::of(*fileSystem_, fileURL_);
    if (signature && signature == cachedSignature_ && cachedCredentials_)
        return cachedCredentials_;
    cachedSignature_.reset();
    cachedCredentials_.reset();
    if (!signature)
        return std::nullopt;
    // The owner and mode are checked on the file that is read, not on whatever the path named before.
    auto file = fileSystem_->readFileWithStatus(fileURL_);
    if (!file)
        return std::nullopt;
    const auto opened = FileSignature::of(file.value().status);
    if (opened.ownerID != userID_ || (opened.permissions & 077) != 0)
        return std::nullopt;
    auto credentials = BackendCredentials::parse(file.value().bytes);
    if (!credentials)
        return std::nullopt;
    cachedSignature_ = opened;
    cachedCredentials_ = std::move(credentials);
    return cachedCredentials_;
}

} // namespace nuvlo
