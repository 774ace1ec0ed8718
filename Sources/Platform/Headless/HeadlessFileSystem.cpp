#include "Platform/Headless/HeadlessFileSystem.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <limits>
#include <map>
#include <thread>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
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

// The answer for a path that names nothing, a path holding a NUL included.
FileError namesNothing(std::string_view action, const fs::path& path)
{
    return makeError(std::make_error_code(std::errc::no_such_file_or_directory), action, path);
}

bool pathHoldsNUL(const fs::path& path) { return holdsNUL(path.native()); }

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

FileError refusal(std::errc code, std::string_view action, const fs::path& path, std::string_view reason)
{
    return FileError{std::make_error_code(code), fmt::format("cannot {} \"{}\": {}", action, path.string(), reason)};
}

FileError refusal(std::errc code, const fs::path& path, std::string_view reason) { return refusal(code, "read", path, reason); }

std::string notRegular(const struct stat& info)
{
    const auto kind = S_ISDIR(info.st_mode)    ? "a folder"
                      : S_ISFIFO(info.st_mode) ? "a FIFO"
                      : S_ISCHR(info.st_mode)  ? "a character device"
                      : S_ISBLK(info.st_mode)  ? "a block device"
                      : S_ISSOCK(info.st_mode) ? "a socket"
                                               : "not a file";
    return fmt::format("not a regular file ({})", kind);
}

// Closes the descriptor it holds when it goes.
struct OpenDescriptor {
    explicit OpenDescriptor(int descriptor)
        : fd(descriptor)
    {
    }
    OpenDescriptor(OpenDescriptor&& other) noexcept
        : fd(std::exchange(other.fd, -1))
    {
    }
    ~OpenDescriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    OpenDescriptor(const OpenDescriptor&) = delete;
    OpenDescriptor& operator=(const OpenDescriptor&) = delete;
    int fd;
};

// Appends what `fd` holds, at most `limit` bytes; false on a read error (errno tells which).
bool readUpTo(int fd, std::size_t limit, std::string& bytes)
{
    char buffer[16384];
    while (bytes.size() < limit) {
        const ssize_t count = ::read(fd, buffer, std::min(sizeof buffer, limit - bytes.size()));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return false;
        if (count == 0)
            break;
        bytes.append(buffer, std::size_t(count));
    }
    return true;
}

// Checks the opened file and reads it: a regular file of at most `sizeLimit` bytes that `check`
// accepts, read without blocking since it was opened so.
FileResult<FileContents> readOpenedRegularFile(const OpenDescriptor& file, const fs::path& path, std::size_t sizeLimit,
                                               const FileSystem::FileCheck& check)
{
    struct stat info {};
    if (::fstat(file.fd, &info) != 0)
        return lastError("read", path);
    // The opened file decides: the path may have been swapped since.
    if (!S_ISREG(info.st_mode))
        return refusal(std::errc::invalid_argument, path, notRegular(info));
    const auto tooLarge = [&] { return refusal(std::errc::file_too_large, path, fmt::format("larger than {} bytes", sizeLimit)); };
    if (std::uint64_t(info.st_size) > sizeLimit)
        return tooLarge();
    FileContents contents{.bytes = {}, .status = statusOf(info)};
    if (check) {
        if (auto reason = check(contents.status))
            return refusal(std::errc::permission_denied, path, *reason);
    }
    if (!readUpTo(file.fd, sizeLimit + 1, contents.bytes))
        return lastError("read", path);
    if (contents.bytes.size() > sizeLimit)
        return tooLarge(); // it grew after the check
    return contents;
}

// A file opened beneath a folder, and the path it was reached by, links resolved.
struct ReachedFile {
    OpenDescriptor file;
    fs::path path;
};

// As many links as the kernel itself follows in one path.
constexpr int kMostLinksFollowed = 40;

// The components of `path` that name something ("" and "." name nothing).
std::deque<std::string> namingComponents(const fs::path& path)
{
    std::deque<std::string> names;
    for (const auto& component : path.relative_path())
        if (!component.empty() && component != ".")
            names.push_back(component.string());
    return names;
}

// An absolute link target as a path below the folder, canonical or as given, when it lies there.
std::optional<fs::path> targetBelow(const fs::path& target, const fs::path& canonicalFolder, const fs::path& givenFolder)
{
    const auto normal = target.lexically_normal();
    for (const auto* folder : {&canonicalFolder, &givenFolder}) {
        auto relative = normal.lexically_relative(*folder);
        if (!relative.empty() && *relative.begin() != "..")
            return relative;
    }
    return std::nullopt;
}

// What the link `name` in the folder `at` holds; none when it cannot be read (errno tells why).
std::optional<std::string> linkTarget(int at, const std::string& name)
{
    std::string target(PATH_MAX, '\0');
    const auto length = ::readlinkat(at, name.c_str(), target.data(), target.size());
    if (length < 0)
        return std::nullopt;
    target.resize(std::size_t(length));
    return target;
}

// Opens `relative` beneath `folder` one component at a time, each from its folder's descriptor and
// with O_NOFOLLOW, so nothing is resolved by name; a link met on the way is read and followed here,
// only while it stays beneath `folder` (".." never climbs above it).
FileResult<ReachedFile> openBeneath(const fs::path& folder, const fs::path& relative)
{
    const auto named = folder / relative;
    std::error_code code;
    const auto top = fs::canonical(folder, code);
    if (code)
        return makeError(code, "read", named);
    std::vector<OpenDescriptor> folders;
    folders.emplace_back(::open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folders.back().fd < 0)
        return lastError("read", named);
    const auto outOfFolder = [&] {
        return refusal(std::errc::permission_denied, named, fmt::format("leads out of \"{}\"", folder.string()));
    };
    std::vector<std::string> names; // of the folders opened below `top`
    auto pending = namingComponents(relative);
    int linksFollowed = 0;
    while (!pending.empty()) {
        const auto name = std::move(pending.front());
        pending.pop_front();
        if (name == "..") {
            if (names.empty())
                return outOfFolder();
            names.pop_back();
            folders.pop_back();
            continue;
        }
        const int at = folders.back().fd;
        struct stat info {};
        if (::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return lastError("read", named);
        if (S_ISLNK(info.st_mode)) {
            if (++linksFollowed > kMostLinksFollowed)
                return makeError(std::make_error_code(std::errc::too_many_symbolic_link_levels), "read", named);
            auto target = linkTarget(at, name);
            if (!target)
                return lastError("read", named);
            fs::path next(*target);
            if (next.is_absolute()) {
                auto below = targetBelow(next, top, folder.lexically_normal());
                if (!below)
                    return outOfFolder();
                while (folders.size() > 1)
                    folders.pop_back();
                names.clear();
                next = std::move(*below);
            }
            const auto linked = namingComponents(next);
            pending.insert(pending.begin(), linked.begin(), linked.end());
            continue;
        }
        if (!pending.empty()) {
            OpenDescriptor below(::openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (below.fd < 0)
                return lastError("read", named);
            folders.push_back(std::move(below));
            names.push_back(name);
            continue;
        }
        // Something else in the file's place is refused before it is opened: opening a device may act.
        if (!S_ISREG(info.st_mode))
            return refusal(std::errc::invalid_argument, named, notRegular(info));
        ReachedFile reached{OpenDescriptor(::openat(at, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW | O_CLOEXEC)), top};
        if (reached.file.fd < 0)
            return lastError("read", named);
        for (const auto& below : names)
            reached.path /= below;
        reached.path /= name;
        return reached;
    }
    struct stat info {};
    ::fstat(folders.back().fd, &info);
    return refusal(std::errc::invalid_argument, named, notRegular(info));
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

    void addKill(const fs::path& path, std::size_t writes, std::size_t tornBytes)
    {
        std::lock_guard lock(mutex_);
        kills_.push_back({path, writes, tornBytes});
    }

    void addLimit(const fs::path& path, std::uint64_t fileBytes, std::errc error)
    {
        std::lock_guard lock(mutex_);
        limits_.push_back({path, fileBytes, error});
    }

    void clear()
    {
        std::lock_guard lock(mutex_);
        faults_.clear();
        kills_.clear();
        limits_.clear();
    }

    // What lands of a random-access write of `count` bytes at `offset` of `path`: all, or for a
    // killed writer the torn part of the write it died in and nothing after, or what lies below
    // a limit; with the error of the write when not all of it lands.
    struct Landing {
        std::size_t bytes;
        std::optional<std::errc> error;
    };
    Landing landing(const fs::path& path, std::uint64_t offset, std::size_t count)
    {
        std::lock_guard lock(mutex_);
        for (auto& kill : kills_) {
            if (!isWithin(path, kill.path))
                continue;
            if (kill.writes > 0) {
                kill.writes -= 1;
                return {count, std::nullopt};
            }
            return {std::min(count, std::exchange(kill.tornBytes, 0)), std::errc::io_error};
        }
        for (const auto& limit : limits_) {
            if (isWithin(path, limit.path) && offset + count > limit.fileBytes)
                return {std::size_t(limit.fileBytes > offset ? limit.fileBytes - offset : 0), limit.error};
        }
        return {count, std::nullopt};
    }

    // A killed writer changes nothing any more.
    bool killed(const fs::path& path) const
    {
        std::lock_guard lock(mutex_);
        for (const auto& kill : kills_)
            if (isWithin(path, kill.path))
                return kill.writes == 0;
        return false;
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
    struct Kill {
        fs::path path;
        std::size_t writes;
        std::size_t tornBytes;
    };
    struct Limit {
        fs::path path;
        std::uint64_t fileBytes;
        std::errc error;
    };

    mutable std::mutex mutex_;
    std::vector<Fault> faults_;
    std::vector<Kill> kills_;
    std::vector<Limit> limits_;
};

// One sparse file in memory: its size, the bytes at its start, and those of its last `keptTail`
// bytes; the kept end moves with the size once it has grown by as much again, so an append costs
// its own bytes only.
class SparseFile {
public:
    SparseFile(std::size_t keptHead, std::size_t keptTail)
        : keptHead_(keptHead)
        , keptTail_(keptTail)
    {
    }

    std::size_t read(std::uint64_t offset, char* into, std::size_t count) const
    {
        std::lock_guard lock(mutex_);
        const auto available = offset < size_ ? std::size_t(std::min<std::uint64_t>(count, size_ - offset)) : 0;
        for (std::size_t i = 0; i < available; ++i)
            into[i] = byteAt(offset + i);
        return available;
    }

    void write(std::uint64_t offset, std::string_view bytes)
    {
        std::lock_guard lock(mutex_);
        const auto end = offset + bytes.size();
        if (end > size_)
            resizeLocked(end);
        if (offset < head_.size())
            std::memcpy(head_.data() + offset, bytes.data(), std::size_t(std::min<std::uint64_t>(bytes.size(), head_.size() - offset)));
        const auto from = std::max(offset, tailStart_);
        if (from < end)
            std::memcpy(tail_.data() + (from - tailStart_), bytes.data() + (from - offset), std::size_t(end - from));
    }

    std::uint64_t size() const
    {
        std::lock_guard lock(mutex_);
        return size_;
    }

    void truncate(std::uint64_t size)
    {
        std::lock_guard lock(mutex_);
        resizeLocked(size);
    }

private:
    char byteAt(std::uint64_t offset) const
    {
        if (offset >= tailStart_)
            return tail_[std::size_t(offset - tailStart_)];
        return offset < head_.size() ? head_[std::size_t(offset)] : '\0';
    }

    // What the kept end leaves becomes a hole; what the file gains is zero until written.
    void resizeLocked(std::uint64_t size)
    {
        if (size < size_) {
            if (size < head_.size())
                std::fill(head_.begin() + std::ptrdiff_t(size), head_.end(), '\0');
            if (size <= tailStart_) {
                tailStart_ = size;
                tail_.clear();
            } else {
                tail_.resize(std::size_t(size - tailStart_));
            }
        } else if (size - tailStart_ <= 2 * keptTail_) {
            tail_.resize(std::size_t(size - tailStart_), '\0');
        } else {
            const auto start = size > keptTail_ ? size - keptTail_ : 0;
            // The old end holds all that is kept of [start, size_).
            std::string tail(std::size_t(size - start), '\0');
            if (start < size_)
                std::memcpy(tail.data(), tail_.data() + (start - tailStart_), std::size_t(size_ - start));
            tail_ = std::move(tail);
            tailStart_ = start;
        }
        head_.resize(std::size_t(std::min<std::uint64_t>(keptHead_, std::max<std::uint64_t>(size, head_.size()))), '\0');
        size_ = size;
    }

    const std::size_t keptHead_;
    const std::size_t keptTail_;
    mutable std::mutex mutex_;
    std::uint64_t size_ = 0;
    std::string head_;
    std::uint64_t tailStart_ = 0;
    std::string tail_;
};

// The sparse files of a file system, by path, and the folders whose new files are sparse.
class SparseFiles {
public:
    void add(const fs::path& path, std::size_t keptHead, std::size_t keptTail)
    {
        std::lock_guard lock(mutex_);
        roots_.push_back({path, keptHead, keptTail});
    }

    bool holds(const fs::path& path) const
    {
        std::lock_guard lock(mutex_);
        return rootOf(path) != nullptr;
    }

    // A new file at `path` in place of any there; nothing when it is exclusive and one is there.
    std::shared_ptr<SparseFile> create(const fs::path& path, FileCreation creation)
    {
        std::lock_guard lock(mutex_);
        const auto key = path.lexically_normal();
        if (creation == FileCreation::exclusive && files_.contains(key))
            return nullptr;
        const auto* root = rootOf(path);
        auto file = std::make_shared<SparseFile>(root->keptHead, root->keptTail);
        files_[key] = file;
        return file;
    }

    std::shared_ptr<SparseFile> find(const fs::path& path) const
    {
        std::lock_guard lock(mutex_);
        const auto found = files_.find(path.lexically_normal());
        return found == files_.end() ? nullptr : found->second;
    }

private:
    struct Root {
        fs::path path;
        std::size_t keptHead;
        std::size_t keptTail;
    };

    const Root* rootOf(const fs::path& path) const
    {
        for (const auto& root : roots_)
            if (isWithin(path, root.path))
                return &root;
        return nullptr;
    }

    mutable std::mutex mutex_;
    std::vector<Root> roots_;
    std::map<fs::path, std::shared_ptr<SparseFile>> files_;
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

// Closing the descriptor releases its flock.
class DescriptorFileLock final : public FileLock {
public:
    explicit DescriptorFileLock(int fd) : fd_(fd) {}
    ~DescriptorFileLock() override { ::close(fd_); }

private:
    int fd_;
};

// Whether `fd` is still the file at `path`: one replaced meanwhile is another file.
bool namesTheOpenedFile(int fd, const fs::path& path)
{
    struct stat opened {};
    struct stat named {};
    return ::fstat(fd, &opened) == 0 && ::lstat(path.c_str(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

class DescriptorRandomAccessFile final : public RandomAccessFile {
public:
    DescriptorRandomAccessFile(int fd, fs::path path, std::shared_ptr<InjectedFileFaults> faults)
        : fd_(fd)
        , path_(std::move(path))
        , faults_(std::move(faults))
    {
    }
    ~DescriptorRandomAccessFile() override { ::close(fd_); }

    FileResult<std::size_t> read(std::uint64_t offset, void* into, std::size_t count) override
    {
        if (auto fault = faults_->find(path_, FileOperation::read))
            return *fault;
        std::size_t done = 0;
        while (done < count) {
            const auto got = ::pread(fd_, static_cast<char*>(into) + done, count - done, off_t(offset + done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return lastError("read", path_);
            if (got == 0)
                break;
            done += std::size_t(got);
        }
        return done;
    }

    FileOutcome write(std::uint64_t offset, std::string_view bytes) override
    {
        if (auto fault = faults_->find(path_, FileOperation::write))
            return *fault;
        const auto landing = faults_->landing(path_, offset, bytes.size());
        std::size_t done = 0;
        while (done < landing.bytes) {
            const auto put = ::pwrite(fd_, bytes.data() + done, landing.bytes - done, off_t(offset + done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                return lastError("write to", path_);
            done += std::size_t(put);
        }
        if (landing.error)
            return makeError(std::make_error_code(*landing.error), "write to", path_);
        return Done{};
    }

    FileResult<std::uint64_t> size() override
    {
        struct stat info {};
        if (::fstat(fd_, &info) != 0)
            return lastError("read the size of", path_);
        return std::uint64_t(info.st_size);
    }

    FileOutcome truncate(std::uint64_t size) override
    {
        if (auto fault = faults_->find(path_, FileOperation::write))
            return *fault;
        if (faults_->killed(path_))
            return makeError(std::make_error_code(std::errc::io_error), "cut", path_);
        while (::ftruncate(fd_, off_t(size)) != 0)
            if (errno != EINTR)
                return lastError("cut", path_);
        return Done{};
    }

private:
    int fd_;
    fs::path path_;
    std::shared_ptr<InjectedFileFaults> faults_;
};

class SparseRandomAccessFile final : public RandomAccessFile {
public:
    explicit SparseRandomAccessFile(std::shared_ptr<SparseFile> file, bool readOnly = false)
        : file_(std::move(file))
        , readOnly_(readOnly)
    {
    }

    FileResult<std::size_t> read(std::uint64_t offset, void* into, std::size_t count) override
    {
        return file_->read(offset, static_cast<char*>(into), count);
    }

    FileOutcome write(std::uint64_t offset, std::string_view bytes) override
    {
        if (readOnly_)
            return FileError{std::make_error_code(std::errc::bad_file_descriptor), "the file is open for reading"};
        file_->write(offset, bytes);
        return Done{};
    }

    FileResult<std::uint64_t> size() override { return file_->size(); }

    FileOutcome truncate(std::uint64_t size) override
    {
        if (readOnly_)
            return FileError{std::make_error_code(std::errc::bad_file_descriptor), "the file is open for reading"};
        file_->truncate(size);
        return Done{};
    }

private:
    std::shared_ptr<SparseFile> file_;
    bool readOnly_;
};

} // namespace

HeadlessFileSystem::HeadlessFileSystem()
    : faults_(std::make_shared<InjectedFileFaults>())
    , sparseFiles_(std::make_shared<SparseFiles>())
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
    if (pathHoldsNUL(path))
        return namesNothing("read", path);
    if (auto fault = faults_->find(path, FileOperation::read))
        return *fault;
    OpenDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0)
        return lastError("read", path);
    FileContents contents{.bytes = {}, .status = statusOf(info)};
    if (!readUpTo(file.fd, std::numeric_limits<std::size_t>::max(), contents.bytes))
        return lastError("read", path);
    return contents;
}

FileResult<FileContents> HeadlessFileSystem::readRegularFile(const fs::path& path, std::size_t sizeLimit,
                                                             const FileCheck& check)
{
    if (pathHoldsNUL(path))
        return namesNothing("read", path);
    if (auto fault = faults_->find(path, FileOperation::read))
        return *fault;
    // Something else in the file's place is refused before it is opened: opening a device may act.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0)
        return lastError("read", path);
    if (!S_ISREG(named.st_mode))
        return refusal(std::errc::invalid_argument, path, notRegular(named));
    OpenDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.fd < 0)
        return lastError("read", path);
    return readOpenedRegularFile(file, path, sizeLimit, check);
}

FileResult<FileContents> HeadlessFileSystem::readRegularFileBeneath(const fs::path& folder, const fs::path& relative,
                                                                    std::size_t sizeLimit, const ReachedFileCheck& check)
{
    const auto named = folder / relative;
    if (pathHoldsNUL(named))
        return namesNothing("read", named);
    if (auto fault = faults_->find(named, FileOperation::read))
        return *fault;
    auto reached = openBeneath(folder, relative);
    if (!reached)
        return reached.error();
    return readOpenedRegularFile(reached.value().file, named, sizeLimit, [&](const FileStatus& status) {
        return check ? check(reached.value().path, status) : std::nullopt;
    });
}

FileOutcome HeadlessFileSystem::writeFile(const fs::path& path, std::string_view bytes, WriteMode mode)
{
    if (pathHoldsNUL(path))
        return namesNothing("write", path);
    if (auto fault = faults_->find(path, FileOperation::write))
        return *fault;
    std::string target = path.string();
    int fd = -1;
    const bool renamed = mode != WriteMode::replace;
    if (renamed) {
        // mkstemp makes the file exclusively, with mode 0600; its short name fits beside any name.
        target = (path.parent_path() / ".nuvlo-XXXXXX").string();
        fd = ::mkstemp(target.data());
        if (fd >= 0 && mode == WriteMode::atomic)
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
    if (!error && renamed && ::rename(target.c_str(), path.c_str()) != 0)
        error = lastError("replace", path);
    if (error) {
        if (renamed)
            ::unlink(target.c_str());
        return *error;
    }
    return Done{};
}

FileResult<std::unique_ptr<AppendingFile>> HeadlessFileSystem::openForAppending(const fs::path& path)
{
    if (pathHoldsNUL(path))
        return namesNothing("open for appending", path);
    if (auto fault = faults_->find(path, FileOperation::write))
        return *fault;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return lastError("open for appending", path);
    std::unique_ptr<AppendingFile> file = std::make_unique<DescriptorAppendingFile>(
        fd, path, faults_);
    return file;
}

FileResult<std::unique_ptr<RandomAccessFile>> HeadlessFileSystem::createForRandomAccess(const fs::path& path,
                                                                                         FileCreation creation)
{
    if (pathHoldsNUL(path))
        return namesNothing("create", path);
    if (sparseFiles_->holds(path)) {
        auto file = sparseFiles_->create(path, creation);
        if (!file)
            return makeError(std::make_error_code(std::errc::file_exists), "create", path);
        std::unique_ptr<RandomAccessFile> opened = std::make_unique<SparseRandomAccessFile>(std::move(file));
        return opened;
    }
    if (auto fault = faults_->find(path, FileOperation::write))
        return *fault;
    const int flags = creation == FileCreation::exclusive ? O_CREAT | O_EXCL : O_CREAT | O_TRUNC;
    return openRandomAccess(path, O_RDWR | flags | O_NOFOLLOW, "create");
}

FileResult<std::unique_ptr<RandomAccessFile>> HeadlessFileSystem::openForRandomAccess(const fs::path& path)
{
    return openExisting(path, O_RDWR);
}

FileResult<std::unique_ptr<RandomAccessFile>> HeadlessFileSystem::openForReading(const fs::path& path)
{
    return openExisting(path, O_RDONLY);
}

FileResult<std::unique_ptr<RandomAccessFile>> HeadlessFileSystem::openExisting(const fs::path& path, int access)
{
    if (pathHoldsNUL(path))
        return namesNothing("open", path);
    if (sparseFiles_->holds(path)) {
        auto file = sparseFiles_->find(path);
        if (!file)
            return namesNothing("open", path);
        std::unique_ptr<RandomAccessFile> opened = std::make_unique<SparseRandomAccessFile>(std::move(file), access == O_RDONLY);
        return opened;
    }
    if (auto fault = faults_->find(path, access == O_RDONLY ? FileOperation::read : FileOperation::write))
        return *fault;
    // Something else in the file's place is refused before it is opened: opening a device may act.
    struct stat named {};
    if (::stat(path.c_str(), &named) != 0)
        return lastError("open", path);
    if (!S_ISREG(named.st_mode))
        return refusal(std::errc::invalid_argument, "open", path, notRegular(named));
    return openRandomAccess(path, access, "open");
}

// The opened file decides, since the path may have been swapped since it was looked at: it was
// opened without blocking, and anything but a regular file is refused.
FileResult<std::unique_ptr<RandomAccessFile>> HeadlessFileSystem::openRandomAccess(const fs::path& path, int flags,
                                                                                    std::string_view action)
{
    OpenDescriptor file(::open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
    struct stat info {};
    if (file.fd < 0 || ::fstat(file.fd, &info) != 0)
        return lastError(action, path);
    if (!S_ISREG(info.st_mode))
        return refusal(std::errc::invalid_argument, action, path, notRegular(info));
    std::unique_ptr<RandomAccessFile> opened =
        std::make_unique<DescriptorRandomAccessFile>(std::exchange(file.fd, -1), path, faults_);
    return opened;
}

FileResult<std::unique_ptr<FileLock>> HeadlessFileSystem::lockFile(const fs::path& path,
                                                                   std::chrono::milliseconds patience)
{
    if (pathHoldsNUL(path))
        return namesNothing("lock", path);
    if (auto fault = faults_->find(path, FileOperation::write))
        return *fault;
    // The holder is another process, so the wait is in real time; it polls, since flock has no
    // bound of its own.
    constexpr auto pollInterval = std::chrono::milliseconds(5);
    constexpr int replacementsInARow = 8;
    const auto deadline = std::chrono::steady_clock::now() + patience;
    int replacements = 0;
    for (;;) {
        // Non-blocking, so a FIFO at the name is refused below instead of stalling the open.
        const int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
        if (fd < 0)
            return lastError("lock", path);
        struct stat info {};
        if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            ::close(fd);
            return makeError(std::make_error_code(std::errc::invalid_argument), "lock", path);
        }
        int locked = 0;
        while ((locked = ::flock(fd, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
        }
        const bool busy = locked != 0 && errno == EWOULDBLOCK;
        if (locked != 0 && !busy) {
            auto error = lastError("lock", path);
            ::close(fd);
            return error;
        }
        if (!busy && namesTheOpenedFile(fd, path)) {
            std::unique_ptr<FileLock> lock = std::make_unique<DescriptorFileLock>(fd);
            return lock;
        }
        ::close(fd);
        // A file replaced after it was opened is another one: its lock is tried at once.
        if (!busy && ++replacements < replacementsInARow)
            continue;
        replacements = 0;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline)
            return makeError(std::make_error_code(std::errc::resource_unavailable_try_again), "lock", path);
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pollInterval, deadline - now));
    }
}

std::optional<FileStatus> HeadlessFileSystem::status(const fs::path& path)
{
    if (pathHoldsNUL(path))
        return std::nullopt;
    if (faults_->find(path, FileOperation::status))
        return std::nullopt;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::nullopt;
    return statusOf(info);
}

FileOutcome HeadlessFileSystem::createDirectories(const fs::path& path)
{
    if (pathHoldsNUL(path))
        return namesNothing("create the folder", path);
    if (auto fault = faults_->find(path, FileOperation::write))
        return *fault;
    std::error_code code;
    fs::create_directories(path, code);
    if (code)
        return makeError(code, "create the folder", path);
    return Done{};
}

FileResult<fs::path> HeadlessFileSystem::privateTemporaryDirectory(std::string_view name)
{
    std::error_code ignored;
    auto temporary = [&] {
        std::lock_guard lock(temporaryMutex_);
        return temporaryDirectory_ ? *temporaryDirectory_ : fs::temp_directory_path(ignored);
    }();
    if (temporary.empty())
        temporary = "/tmp";
    struct stat parent {};
    const bool shared = ::stat(temporary.c_str(), &parent) != 0 || (parent.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    const auto folder = temporary / (shared ? fmt::format("{}-{}", name, ::geteuid()) : std::string(name));
    if (pathHoldsNUL(folder))
        return namesNothing("create the folder", folder);
    if (auto fault = faults_->find(folder, FileOperation::write))
        return *fault;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
        return lastError("create the folder", folder);
    // Checked on the opened folder itself: a link in its place fails to open.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return makeError(std::make_error_code(std::errc::permission_denied), "use the private folder", folder);
    struct stat info {};
    const bool own = ::fstat(fd, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) == 0;
    ::close(fd);
    if (!own)
        return makeError(std::make_error_code(std::errc::permission_denied), "use the private folder", folder);
    return folder;
}

void HeadlessFileSystem::setTemporaryDirectory(fs::path folder)
{
    std::lock_guard lock(temporaryMutex_);
    temporaryDirectory_ = std::move(folder);
}

FileOutcome HeadlessFileSystem::removeItem(const fs::path& path)
{
    // Nothing is there to remove.
    if (pathHoldsNUL(path))
        return Done{};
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
    if (pathHoldsNUL(path))
        return path.lexically_normal();
    std::error_code code;
    auto resolved = fs::weakly_canonical(path, code);
    return code ? path.lexically_normal() : resolved;
}

bool HeadlessFileSystem::canReadAndEnter(const fs::path& folder)
{
    if (pathHoldsNUL(folder))
        return false;
    if (faults_->find(folder, FileOperation::access))
        return false;
    return ::access(folder.c_str(), R_OK | X_OK) == 0;
}

bool HeadlessFileSystem::isReadableFile(const fs::path& path)
{
    if (pathHoldsNUL(path))
        return false;
    if (faults_->find(path, FileOperation::access))
        return false;
    return ::access(path.c_str(), R_OK) == 0;
}

FileResult<std::vector<fs::path>> HeadlessFileSystem::contentsOfDirectory(const fs::path& folder)
{
    {
        std::lock_guard lock(listingMutex_);
        listedFolders_.push_back(folder);
    }
    if (pathHoldsNUL(folder))
        return namesNothing("list", folder);
    if (auto fault = faults_->find(folder, FileOperation::read))
        return std::move(*fault);
    std::vector<fs::path> items;
    std::error_code code;
    for (fs::directory_iterator entry(folder, code), end; !code && entry != end; entry.increment(code))
        items.push_back(entry->path());
    if (code)
        return makeError(code, "list", folder);
    return items;
}

void HeadlessFileSystem::injectFault(const fs::path& path, FileOperation operation, std::errc error)
{
    faults_->add(path, operation, error);
}

void HeadlessFileSystem::killWritesAfter(const fs::path& path, std::size_t writes, std::size_t tornBytes)
{
    faults_->addKill(path, writes, tornBytes);
}

void HeadlessFileSystem::limitWrites(const fs::path& path, std::uint64_t fileBytes, std::errc error)
{
    faults_->addLimit(path, fileBytes, error);
}

void HeadlessFileSystem::removeFaults() { faults_->clear(); }

void HeadlessFileSystem::keepSparse(const fs::path& path, std::size_t keptHead, std::size_t keptTail)
{
    sparseFiles_->add(path, keptHead, keptTail);
}

std::vector<fs::path> HeadlessFileSystem::listedFolders() const
{
    std::lock_guard lock(listingMutex_);
    return listedFolders_;
}

} // namespace nuvlo::platform::headless
