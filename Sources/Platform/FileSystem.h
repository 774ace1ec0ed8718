// Files and folders. The headless implementation uses the real file system and can be told to
// fail chosen operations, since tests run as root and cannot make a file unreadable with chmod.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace nuvlo::platform {

// A failed file operation: the error and a readable description naming the path.
struct FileError {
    std::error_code code;
    std::string description;
};

// The outcome of a file operation: a value, or the error that stopped it.
template <typename T>
class FileResult {
public:
    FileResult(T value)
        : value_(std::move(value))
    {
    }
    FileResult(FileError error)
        : error_(std::move(error))
    {
    }

    explicit operator bool() const { return value_.has_value(); }
    T& value() { return *value_; }
    const T& value() const { return *value_; }
    const FileError& error() const { return *error_; }

private:
    std::optional<T> value_;
    std::optional<FileError> error_;
};

struct Done {};
using FileOutcome = FileResult<Done>;

// The status of a file, symbolic links followed.
struct FileStatus {
    std::uint64_t inode = 0;
    std::int64_t modificationSeconds = 0;
    std::int64_t modificationNanoseconds = 0;
    std::int64_t size = 0;
    std::uint32_t ownerID = 0;
    std::uint16_t permissions = 0; // the low twelve bits of the mode
    bool isDirectory = false;
    bool isRegularFile = false;

    bool operator==(const FileStatus&) const = default;
};

// A file's contents with the status of the very file that was read, so a check of its owner or
// mode cannot be raced by swapping the file between the check and the read.
struct FileContents {
    std::string bytes;
    FileStatus status;
};

// A file open for appending; closed when released.
class AppendingFile {
public:
    virtual ~AppendingFile() = default;
    virtual FileOutcome append(std::string_view bytes) = 0;
};

// A file open for reading and writing at any position; closed when released.
class RandomAccessFile {
public:
    virtual ~RandomAccessFile() = default;
    virtual FileResult<std::size_t> read(std::uint64_t offset, void* into, std::size_t count) = 0;
    // Writes all of `bytes` at `offset`, or fails; a failed write may have landed a part of them.
    virtual FileOutcome write(std::uint64_t offset, std::string_view bytes) = 0;
    virtual FileResult<std::uint64_t> size() = 0;
    // Cuts the file to `size` bytes, or extends it with zeros to that size.
    virtual FileOutcome truncate(std::uint64_t size) = 0;
};

// An advisory lock held on a file; released when this goes.
class FileLock {
public:
    virtual ~FileLock() = default;
};

enum class WriteMode {
    replace,   // truncate and write in place
    atomic,    // write a new file beside it and rename it over: a complete new file or none
    ownerOnly, // as atomic, the new file made exclusively with mode 0600: only this user reads it, and
               // whatever was at the path (a link included) is replaced, never written through
};

// The system reads a path only up to a NUL, so a path holding one would be judged as one file and
// acted on as another: it names nothing. Every operation of the file-system and workspace ports
// refuses it, as it refuses a path that names nothing (no_such_file_or_directory here).
// By std::find rather than find(): g++ 12 warns falsely of an over-read where the path is a decoded
// text it cannot size.
inline bool holdsNUL(std::string_view path) { return std::find(path.begin(), path.end(), '\0') != path.end(); }

enum class FileCreation {
    replacing, // creates the file, or empties the one at the name
    exclusive, // a new file only: anything at the name, a dangling link included, fails with file_exists
};

// Every operation refuses a path that holds a NUL (see holdsNUL).
class FileSystem {
public:
    virtual ~FileSystem() = default;

    virtual FileResult<std::string> readFile(const std::filesystem::path& path) = 0;
    virtual FileResult<FileContents> readFileWithStatus(const std::filesystem::path& path) = 0;

    // Why a file that steers the program is not read; nothing when it may be read.
    using FileCheck = std::function<std::optional<std::string>(const FileStatus&)>;
    // For a file that steers the program (a port, credentials or manifest file): opened without
    // blocking, so a FIFO or device in its place never stalls, and checked on the opened file
    // before a byte is read: a regular file of at most `sizeLimit` bytes that `check` accepts.
    // A refusal fails with permission_denied (the check), file_too_large or invalid_argument.
    virtual FileResult<FileContents> readRegularFile(const std::filesystem::path& path, std::size_t sizeLimit,
                                                     const FileCheck& check = {}) = 0;
    // Why a file reached beneath a folder is not read, given the path it was reached by (links
    // resolved) and its status; nothing when it may be read.
    using ReachedFileCheck = std::function<std::optional<std::string>(const std::filesystem::path&, const FileStatus&)>;
    // As readRegularFile, for the file at `relative` beneath `folder`, never opening anything outside
    // it: each component is opened from its folder's descriptor without following a link, and a link
    // met on the way is followed only to a place beneath `folder` (a link out of it fails); `check`
    // sees the reached file before a byte is read.
    virtual FileResult<FileContents> readRegularFileBeneath(const std::filesystem::path& folder,
                                                            const std::filesystem::path& relative,
                                                            std::size_t sizeLimit, const ReachedFileCheck& check) = 0;
    virtual FileOutcome writeFile(const std::filesystem::path& path, std::string_view bytes, WriteMode mode) = 0;
    virtual FileResult<std::unique_ptr<AppendingFile>> openForAppending(const std::filesystem::path& path) = 0;
    // Creates the file as `creation` says, never through a link: a link at the name fails.
    virtual FileResult<std::unique_ptr<RandomAccessFile>> createForRandomAccess(const std::filesystem::path& path,
                                                                                FileCreation creation) = 0;
    // Opens an existing regular file as it is; fails when there is none. As readRegularFile, it is
    // opened without blocking and checked on the opened file, so a FIFO or device in its place
    // never stalls a read: anything but a regular file fails with invalid_argument.
    virtual FileResult<std::unique_ptr<RandomAccessFile>> openForRandomAccess(const std::filesystem::path& path) = 0;
    // Takes the exclusive advisory lock of the regular file at `path` (made empty, mode 0644, when
    // there is none; never through a link), among every process that locks it this way, and holds it
    // until the result goes. Another holder is waited for at most `patience`, in real time since it
    // is another process; then this fails with resource_unavailable_try_again. A file replaced at the
    // path meanwhile is locked anew, so holders that replace the file whole take turns on whatever
    // file the path then names.
    virtual FileResult<std::unique_ptr<FileLock>> lockFile(const std::filesystem::path& path,
                                                           std::chrono::milliseconds patience) = 0;
    // As openForRandomAccess, for reading alone (a file a decoder reads): writes and cuts fail.
    virtual FileResult<std::unique_ptr<RandomAccessFile>> openForReading(const std::filesystem::path& path) = 0;
    // Absent when the status cannot be read (no such file, no access).
    virtual std::optional<FileStatus> status(const std::filesystem::path& path) = 0;
    virtual FileOutcome createDirectories(const std::filesystem::path& path) = 0;
    // A folder of this user's alone in the temporary directory, made with mode 0700 when absent:
    // `<temporary directory>/<name>`, or `<name>-<user id>` there when others may write to the
    // temporary directory (a shared /tmp, where another user could make `<name>` first). It is
    // used only as a real folder, never through a link, owned by this user with no group or other
    // permission bit; anything else fails with permission_denied.
    virtual FileResult<std::filesystem::path> privateTemporaryDirectory(std::string_view name) = 0;
    // Removes a file or a folder with its contents; a missing item is not an error.
    virtual FileOutcome removeItem(const std::filesystem::path& path) = 0;
    // Resolves the symbolic links of the existing leading part of an absolute path, then folds
    // "." and ".." components; the part that does not exist is kept as written.
    virtual std::filesystem::path resolvingSymbolicLinks(const std::filesystem::path& path) = 0;
    // Whether this process may list the folder and enter it (read and execute permission).
    virtual bool canReadAndEnter(const std::filesystem::path& folder) = 0;
    // Whether this process may read the file.
    virtual bool isReadableFile(const std::filesystem::path& path) = 0;
    // The folder's direct items (hidden ones included), in the order the system lists them.
    virtual FileResult<std::vector<std::filesystem::path>> contentsOfDirectory(const std::filesystem::path& folder) = 0;

    bool fileExists(const std::filesystem::path& path) { return status(path).has_value(); }
};

} // namespace nuvlo::platform
