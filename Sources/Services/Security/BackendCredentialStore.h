// Reads the backend's credentials file whenever a token is needed, and again only when the file
// changed. The file is trusted only when it is the user's own and nobody else may read or write it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include "Services/Security/BackendCredentials.h"
#include "Services/Security/FileSignature.h"

namespace nuvlo::platform {
class FileSystem;
struct FileError;
} // namespace nuvlo::platform

namespace nuvlo {

class RefusedFileLog;

class BackendCredentialStore {
public:
    // A file refused by its checks (owner, mode, a FIFO or folder in its place) is told to
    // `refusals`, when there is one.
    BackendCredentialStore(std::shared_ptr<platform::FileSystem> fileSystem, std::filesystem::path fileURL,
                           std::uint32_t userID, std::shared_ptr<RefusedFileLog> refusals = nullptr);

    // The store of the run profile's credentials file on the installed platform, made on first
    // use and kept for the life of the process.
    static std::shared_ptr<BackendCredentialStore> shared();
    // `<local home>/.nuvlo/runtime/backend_credentials.json`.
    static std::filesystem::path credentialsFile(const std::filesystem::path& localHome);

    // Absent when there are no usable credentials at this moment. Any thread.
    std::optional<BackendCredentials> currentCredentials();

    const std::filesystem::path& fileURL() const { return fileURL_; }

private:
    // With the lock held. `refusal` tells why a file that is there was not read.
    std::optional<BackendCredentials> readIfChanged(std::optional<platform::FileError>& refusal);

    std::shared_ptr<platform::FileSystem> fileSystem_;
    const std::filesystem::path fileURL_;
    const std::uint32_t userID_;
    const std::shared_ptr<RefusedFileLog> refusals_;
    std::mutex lock_;
    std::optional<FileSignature> cachedSignature_;
    std::optional<BackendCredentials> cachedCredentials_;
};

} // namespace nuvlo
