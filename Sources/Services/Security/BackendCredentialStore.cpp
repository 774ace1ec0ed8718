#include "Services/Security/BackendCredentialStore.h"

#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Services/Security/LocalFileTrust.h"
#include "Services/Security/RefusedFileLog.h"
#include "Support/RunProfileValues.h"

namespace nuvlo {

BackendCredentialStore::BackendCredentialStore(std::shared_ptr<platform::FileSystem> fileSystem,
                                               std::filesystem::path fileURL, std::uint32_t userID,
                                               std::shared_ptr<RefusedFileLog> refusals)
    : fileSystem_(std::move(fileSystem))
    , fileURL_(std::move(fileURL))
    , userID_(userID)
    , refusals_(std::move(refusals))
{
}

std::shared_ptr<BackendCredentialStore> BackendCredentialStore::shared()
{
    static const auto* const store = [] {
        auto& environment = platform::environment();
        auto refusals = std::make_shared<RefusedFileLog>(platform::SystemLogger(
            environment.systemLog, environment.mainBundle->bundleIdentifier().value_or("com.nuvlo.client"),
            "BackendCredentialStore"));
        return new std::shared_ptr<BackendCredentialStore>(std::make_shared<BackendCredentialStore>(
            environment.fileSystem, credentialsFile(RunProfileValues::localHomeURL()), environment.processInfo->userID(),
            std::move(refusals)));
    }();
    return *store;
}

std::filesystem::path BackendCredentialStore::credentialsFile(const std::filesystem::path& localHome)
{
    return localHome / ".nuvlo" / "runtime" / "backend_credentials.json";
}

std::optional<BackendCredentials> BackendCredentialStore::currentCredentials()
{
    std::optional<platform::FileError> refusal;
    std::optional<BackendCredentials> credentials;
    {
        std::lock_guard guard(lock_);
        credentials = readIfChanged(refusal);
    }
    // Told with the lock released: only the check and the read run under it.
    if (refusals_ && refusal)
        refusals_->refused(fileURL_, *refusal);
    else if (refusals_)
        refusals_->forget(fileURL_);
    return credentials;
}

std::optional<BackendCredentials> BackendCredentialStore::readIfChanged(std::optional<platform::FileError>& refusal)
{
    const auto signature = FileSignature::of(*fileSystem_, fileURL_);
    if (signature && signature == cachedSignature_ && cachedCredentials_)
        return cachedCredentials_;
    cachedSignature_.reset();
    cachedCredentials_.reset();
    if (!signature)
        return std::nullopt;
    // Checked on the very file that is read; nobody but the user may read or write it.
    auto file = fileSystem_->readRegularFile(fileURL_, LocalFileTrust::sizeLimit, LocalFileTrust::ownedByUser(userID_, 077));
    if (!file) {
        if (file.error().code != std::errc::no_such_file_or_directory)
            refusal = file.error();
        return std::nullopt;
    }
    const auto opened = FileSignature::of(file.value().status);
    auto credentials = BackendCredentials::parse(file.value().bytes);
    if (!credentials)
        return std::nullopt;
    cachedSignature_ = opened;
    cachedCredentials_ = std::move(credentials);
    return cachedCredentials_;
}

} // namespace nuvlo
