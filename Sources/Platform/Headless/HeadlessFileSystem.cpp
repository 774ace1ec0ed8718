#include "Platform/Headless/HeadlessFileSystem.h"

#include <algorithm>
#include <cstdlib>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fmt/format.h>

namespace nuvlo::platform::headless {

namespace fs = std::filesystem;

namespace {

FileError makeError(std::error_code code, std::string_view action, const fs::path& path)
{
    return FileError{code, fmt::format("cannot {} \"{}\": {}", action, path.string(), code.message())};
}

FileError lastError(std::string_view action, const fs::path& path)
{
    return makeError(std::error_code(errno, std::generic_category()), action, path);
}

FileStatus statusOf(const struct stat& info)
{
    FileStatus status;
    status.inode = info.st_ino;
    status.modificationSeconds = info.st_mtim.tv_sec;
    status.modificationNanoseconds = info.st_mtim.tv_nsec;
    status.size = info.st_size;
    status.ownerID = info.st_uid;
    status.permissions = std::uint16_t(info.st_mode & 07777);
    status.isDirectory = S_ISDIR(info.st_mode);
    status.isRegularFile = S_ISREG(info.st_mode);
    return status;
}

bool isWithin(const fs::path& candidate, const fs::path& base)
{
    auto c = candidate.lexically_normal();
    auto b = base.lexically_normal();
    auto [baseEnd, candidateEnd] = std::mismatch(b.begin(), b.end(), c.begin(), c.end());
    return baseEnd == b.end() || (std::next(baseEnd) == b.end() && baseEnd->empty());
}

// Writes all of `bytes` to `fd`, going on after partial writes and interruptions.
bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

} // namespace

class InjectedFileFaults {
public:
    void add(const fs::path& path, FileOperation operation, std::errc error)
    {
        std::lock_guard lock(mutex_);
        faults_.push_back({path, operation, error});
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        faults_.clear();
    }

    std::optional<FileError> find(const fs::path& path, FileOperation operation) const
    {
        std::lock_guard lock(mutex_);
        for (const auto& fault : faults_) {
            if (fault.operation == operation && isWithin(path, fault.path)) {
                std::string_view action = operation == FileOperation::read ? "read" : "write";
                return makeError(std::make_error_code(fault.error), action, path);
            }
        }
        return std::nullopt;
    }

private:
    struct Fault {
        fs::path path;
        FileOperation operation;
        std::errc error;
    };

    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
};

namespace {

class DescriptorAppendingFile final : public AppendingFile {
public:
    DescriptorAppendingFile(int fd, fs::path path, std::shared_ptr<const InjectedFileFaults> faults)
        : fd_(fd)
        , path_(std::move(path))
        , faults_(std::move(faults))
    {
    }
    ~DescriptorAppendingFile() override { ::close(fd_); }

    FileOutcome append(std::string_view bytes) override
    {
        if (auto fault = faults_->find(path_, FileOperation::write))
            return *fault;
        if (!writeAll(fd_, bytes))
            return lastError("append to", path_);
        return Done{};
    }

private:
    int fd_;
    fs::path path_;
    std::shared_ptr<const InjectedFileFaults> faults_;
};

} // namespace

HeadlessFileSystem::HeadlessFileSystem()
    : faults_(std::make_shared<InjectedFileFaults>())
{
}

FileResult<std::string> HeadlessFileSystem::readFile(const fs::path& path)
{
    auto contents = readFileWithStatus(path);
    if (!contents)
        return contents.error();
    return std::move(contents.value().bytes);
}

FileResult<FileContents> HeadlessFileSystem::readFileWithStatus(const fs::path& path)
{
    if (auto fault = faults_->find(path, FileOperation::read))
        return *fault;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return lastError("read", path);
    FileContents contents;
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        auto error = lastError("read", path);
        ::close(fd);
        return error;
    }
    contents.status = statusOf(info);
    char buffer[16384];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            auto error = lastError("read", path);
            ::close(fd);
            return error;
        }
        if (count == 0)
            break;
        contents.bytes.append(buffer, std::size_t(count));
    }
    ::close(fd);
    return contents;
}

FileOutcome HeadlessFileSystem::writeFile(const fs::path& path, std::string_view bytes, WriteMode mode)
{
    if (auto fault = faults_->find(path, FileOperation::write))
        return *fault;
    std::string target = path.string();
    int fd = -1;
    if (mode == WriteMode::atomic) {
        target += ".XXXXXX";
        fd = ::mkstemp(target.data());
        if (fd >= 0)
            ::fchmod(fd, 0644);
    } else {
        fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    }
    if (fd < 0)
        return lastError("write", path);
    bool written = writeAll(fd, bytes);
    auto error = written ? std::optional<FileError>() : lastError("write", path);
    if (::close(fd) != 0 && !error)
        error = lastError("write", path);
    if (!error && mode == WriteMode::atomic && ::rename(target.c_str(), path.c_str()) != 0)
        error = lastError("replace", path);
    if (error) {
        if (mode == WriteMode::atomic)
            ::unlink(target.c_str());
        return *error;
    }
    return Done{};
}

FileResult<std::unique_ptr<AppendingFile>> HeadlessFileSystem::openForAppending(const fs::path& path)
{
    if (auto fault = faults_->find(path, FileOperation::write))
        return *fault;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return lastError("open for appending", path);
    std::unique_ptr<AppendingFile> file = std::make_unique<DescriptorAppendingFile>(
        fd, path, faults_);
    return file;
}

std::optional<FileStatus> HeadlessFileSystem::status(const fs::path& path)
{
    if (faults_->find(path, FileOperation::status))
        return std::nullopt;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return statusOf(info);
}

FileOutcome HeadlessFileSystem::createDirectories(const fs::path& path)
{
    if (auto fault = faults_->find(path, FileOperation::write))
        return *fault;
    std::error_code code;
    fs::create_directories(path, code);
    if (code)
        return makeError(code, "create the folder", path);
    return Done{};
}

FileOutcome HeadlessFileSystem::removeItem(const fs::path& path)
{
    if (auto fault = faults_->find(path, FileOperation::write))
        return *fault;
    std::error_code code;
    fs::remove_all(path, code);
    if (code)
        return makeError(code, "remove", path);
    return Done{};
}

fs::path HeadlessFileSystem::resolvingSymbolicLinks(const fs::path& path)
{
    std::error_code code;
    auto resolved = fs::weakly_canonical(path, code);
    return code ? path.lexically_normal() : resolved;
}

bool HeadlessFileSystem::canReadAndEnter(const fs::path& folder)
{
    if (faults_->find(folder, FileOperation::access))
        return false;
    return ::access(folder.c_str(), R_OK | X_OK) == 0;
}

void HeadlessFileSystem::injectFault(const fs::path& path, FileOperation operation, std::errc error)
{
    faults_->add(path, operation, error);
}

void HeadlessFileSystem::removeFaults() { faults_->clear(); }

} // namespace nuvlo::platform::headless
