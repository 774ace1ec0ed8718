// The real file system, with failures that tests inject per path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include "Platform/FileSystem.h"

namespace nuvlo::platform::headless {

enum class FileOperation {
    read,   // readFile, readFileWithStatus, readRegularFile(Beneath), openForReading, contentsOfDirectory
    write,  // writeFile, openForAppending and appends, random-access opening and writes, lockFile,
            // createDirectories, privateTemporaryDirectory, removeItem
    status, // status (and so fileExists)
    access, // canReadAndEnter, isReadableFile
};

class HeadlessFileSystem final : public FileSystem {
public:
    HeadlessFileSystem();

    FileResult<std::string> readFile(const std::filesystem::path& path) override;
    FileResult<FileContents> readFileWithStatus(const std::filesystem::path& path) override;
    FileResult<FileContents> readRegularFile(const std::filesystem::path& path, std::size_t sizeLimit,
                                             const FileCheck& check) override;
    FileResult<FileContents> readRegularFileBeneath(const std::filesystem::path& folder, const std::filesystem::path& relative,
                                                    std::size_t sizeLimit, const ReachedFileCheck& check) override;
    FileOutcome writeFile(const std::filesystem::path& path, std::string_view bytes, WriteMode mode) override;
    FileResult<std::unique_ptr<AppendingFile>> openForAppending(const std::filesystem::path& path) override;
    FileResult<std::unique_ptr<RandomAccessFile>> createForRandomAccess(const std::filesystem::path& path,
                                                                       FileCreation creation) override;
    FileResult<std::unique_ptr<RandomAccessFile>> openForRandomAccess(const std::filesystem::path& path) override;
    FileResult<std::unique_ptr<FileLock>> lockFile(const std::filesystem::path& path,
                                                   std::chrono::milliseconds patience) override;
    FileResult<std::unique_ptr<RandomAccessFile>> openForReading(const std::filesystem::path& path) override;
    std::optional<FileStatus> status(const std::filesystem::path& path) override;
    FileOutcome createDirectories(const std::filesystem::path& path) override;
    FileResult<std::filesystem::path> privateTemporaryDirectory(std::string_view name) override;
    FileOutcome removeItem(const std::filesystem::path& path) override;
    std::filesystem::path resolvingSymbolicLinks(const std::filesystem::path& path) override;
    bool canReadAndEnter(const std::filesystem::path& folder) override;
    bool isReadableFile(const std::filesystem::path& path) override;
    FileResult<std::vector<std::filesystem::path>> contentsOfDirectory(const std::filesystem::path& folder) override;

    // From now on `operation` on `path`, or on anything beneath it, fails with `error`.
    void injectFault(const std::filesystem::path& path, FileOperation operation,
                     std::errc error = std::errc::permission_denied);
    // A writer killed at a write: from now on `writes` more random-access writes to `path` (or
    // beneath it) land, then the first `tornBytes` bytes of the next, and every later one fails
    // with nothing written.
    void killWritesAfter(const std::filesystem::path& path, std::size_t writes, std::size_t tornBytes = 0);
    // A full disk or a file-size limit: from now on random-access writes to `path` (or beneath it)
    // land only below the file's first `fileBytes` bytes; a write that reaches past them lands its
    // part below and fails with `error`. A file may still be cut shorter.
    void limitWrites(const std::filesystem::path& path, std::uint64_t fileBytes,
                     std::errc error = std::errc::no_space_on_device);
    void removeFaults();

    // From now on random-access files created at `path` (or beneath it) are sparse files in memory,
    // for files of many gigabytes: their size is counted, their first `keptHead` and last `keptTail`
    // bytes are kept, and every other byte reads as zero, as a hole does. They stay, for opening
    // again, as long as the file system; nothing of them reaches the disk.
    void keepSparse(const std::filesystem::path& path, std::size_t keptHead, std::size_t keptTail);

    // From now on privateTemporaryDirectory makes its folders in `folder` rather than the
    // system's temporary folder, so that what a test writes there is the test's own.
    void setTemporaryDirectory(std::filesystem::path folder);

    // Every folder contentsOfDirectory was asked for, in order, failed or not.
    std::vector<std::filesystem::path> listedFolders() const;

private:
    FileResult<std::unique_ptr<RandomAccessFile>> openRandomAccess(const std::filesystem::path& path, int flags,
                                                                   std::string_view action);
    FileResult<std::unique_ptr<RandomAccessFile>> openExisting(const std::filesystem::path& path, int access);

    // Shared with open files, which may outlive the file system.
    std::shared_ptr<class InjectedFileFaults> faults_;
    std::shared_ptr<class SparseFiles> sparseFiles_;
    mutable std::mutex listingMutex_;
    std::vector<std::filesystem::path> listedFolders_;
    mutable std::mutex temporaryMutex_;
    std::optional<std::filesystem::path> temporaryDirectory_;
};

} // namespace nuvlo::platform::headless
