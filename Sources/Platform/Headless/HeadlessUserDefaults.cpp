#include "Platform/Headless/HeadlessUserDefaults.h"

#include <chrono>
#include <map>
#include <optional>

#include <boost/json/object.hpp>

#include "Platform/FileSystem.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

namespace {

using namespace std::chrono_literals;

// The domain file is read only as a regular file of at most this size, and written only as one.
constexpr std::size_t fileSizeLimit = 4 << 20;
// A change whose lock another process holds is tried again this often, on the clock.
constexpr runtime::Duration retryInterval = 250ms;
// How long the store's last write waits for another process's lock, in real time.
constexpr std::chrono::milliseconds patienceAtTheEnd = 1s;

// `value` as the domain file gives it back once written: a value the writer cannot write (a NaN,
// an infinity) or the reader cannot read back (nested too deep, too large) is nothing.
std::optional<boost::json::value> asReadBack(std::string_view key, const boost::json::value& value)
{
    std::string text;
    try {
        text = json::write(boost::json::object{{key, value}});
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (text.size() > fileSizeLimit)
        return std::nullopt;
    auto parsed = json::tryParse(text);
    if (!parsed)
        return std::nullopt;
    return std::move(parsed->as_object()[key]);
}

// One domain's values. Reads are answered from this process's snapshot; each change is written
// under the domain file's lock onto the file as it is then, so it changes only its own key and
// keeps what other processes wrote, and the snapshot becomes what the file then holds. A change
// that could not be written (a failed write, a file that cannot be read or parsed, which is never
// taken as empty and is left as it is) stays in memory and is written with the next change. The
// lock is only tried, never waited for, since another process may hold it for ever (stopped in a
// debugger): a change it kept out is tried again on the clock, and the store's last write at the
// end waits a bounded while and then writes without it.
class FileBackedStore final : public UserDefaultsStore, public std::enable_shared_from_this<FileBackedStore> {
public:
    FileBackedStore(std::shared_ptr<FileSystem> fileSystem, std::filesystem::path file, std::string suiteName)
        : fileSystem_(std::move(fileSystem))
        , file_(std::move(file))
        , suiteName_(std::move(suiteName))
    {
        if (auto stored = storedValues())
            values_ = std::move(*stored);
    }

    ~FileBackedStore() override
    {
        try {
            if (!unwritten_.empty())
                persist(When::atTheEnd);
        } catch (...) {
        }
    }

    std::string suiteName() const override { return suiteName_; }

    std::optional<boost::json::value> value(std::string_view key) const override
    {
        std::lock_guard lock(mutex_);
        auto found = values_.find(key);
        if (found == values_.end())
            return std::nullopt;
        return found->value();
    }

    void set(std::string_view key, boost::json::value value) override
    {
        auto written = asReadBack(key, value);
        if (!written)
            return;
        std::lock_guard lock(mutex_);
        values_[key] = *written;
        unwritten_.insert_or_assign(std::string(key), std::move(written));
        persist(When::changed);
    }

    void remove(std::string_view key) override
    {
        std::lock_guard lock(mutex_);
        values_.erase(key);
        unwritten_.insert_or_assign(std::string(key), std::nullopt);
        persist(When::changed);
    }

private:
    // The file's values; an empty object for an empty or absent file (the lock makes it empty),
    // nothing for one that cannot be read, is not a regular file within the size limit (a FIFO or
    // device never blocks nor reads without end) or is not a JSON object.
    std::optional<boost::json::object> storedValues() const
    {
        auto contents = fileSystem_->readRegularFile(file_, fileSizeLimit);
        if (!contents)
            return contents.error().code == std::errc::no_such_file_or_directory ? std::optional(boost::json::object())
                                                                                  : std::nullopt;
        if (contents.value().bytes.empty())
            return boost::json::object();
        auto parsed = json::tryParse(contents.value().bytes);
        if (!parsed || !parsed->is_object())
            return std::nullopt;
        return std::move(parsed->as_object());
    }

    enum class When { changed, atTheEnd };

    // Writes the unwritten changes onto the file. At the end, a lock still held after a bounded
    // wait is waited for no further: the changes are written without it.
    void persist(When when)
    {
        if (!fileSystem_->createDirectories(file_.parent_path()))
            return;
        const bool atTheEnd = when == When::atTheEnd;
        auto locked = fileSystem_->lockFile(file_, atTheEnd ? patienceAtTheEnd : 0ms);
        const bool busy = !locked && locked.error().code == std::errc::resource_unavailable_try_again;
        if (busy && !atTheEnd)
            retryLater();
        if (!locked && !(busy && atTheEnd))
            return;
        auto stored = storedValues();
        if (!stored)
            return;
        for (const auto& [key, value] : unwritten_) {
            if (value)
                (*stored)[key] = *value;
            else
                stored->erase(key);
        }
        const auto text = json::write(*stored);
        if (text.size() <= fileSizeLimit && fileSystem_->writeFile(file_, text, WriteMode::atomic))
            unwritten_.clear();
        values_ = std::move(*stored);
    }

    // Once per runtime at a time; without one, the next change or the end writes it.
    void retryLater()
    {
        if (!retrying_.expired() || !runtime::Runtime::isInstalled())
            return;
        auto& runtime = runtime::Runtime::current();
        retrying_ = runtime.lifetime();
        runtime.clock().asyncWaitUntil(
            runtime::deadlineAfter(runtime.clock().now(), retryInterval), runtime.mainExecutor(),
            [weak = weak_from_this()](boost::system::error_code error) {
                const auto self = weak.lock();
                if (!self)
                    return;
                std::lock_guard lock(self->mutex_);
                self->retrying_.reset();
                if (!error && !self->unwritten_.empty())
                    self->persist(When::changed);
            });
    }

    std::shared_ptr<FileSystem> fileSystem_;
    std::filesystem::path file_;
    std::string suiteName_;
    mutable std::mutex mutex_;
    boost::json::object values_;
    // Changes not yet in the file: a value set, or nothing for a key removed.
    std::map<std::string, std::optional<boost::json::value>, std::less<>> unwritten_;
    // The runtime whose clock holds the retry, while one is due.
    std::weak_ptr<const void> retrying_;
};

} // namespace

HeadlessUserDefaults::HeadlessUserDefaults(std::shared_ptr<FileSystem> fileSystem,
                                           std::filesystem::path preferencesDirectory, std::string standardDomain)
    : fileSystem_(std::move(fileSystem))
    , directory_(std::move(preferencesDirectory))
    , standardDomain_(std::move(standardDomain))
{
}

std::shared_ptr<UserDefaultsStore> HeadlessUserDefaults::standard() { return store(standardDomain_, {}); }

std::shared_ptr<UserDefaultsStore> HeadlessUserDefaults::suite(std::string_view name)
{
    if (refusesSuiteName(name))
        return nullptr;
    return store(std::string(name), std::string(name));
}

bool HeadlessUserDefaults::refusesSuiteName(std::string_view name) const
{
    return name.empty() || name == "NSGlobalDomain" || name == standardDomain_ || name == "." || name == ".."
        || name.find_first_of(std::string_view("/\0", 2)) != std::string_view::npos;
}

std::filesystem::path HeadlessUserDefaults::fileFor(std::string_view domain) const
{
    return directory_ / (std::string(domain) + ".json");
}

std::shared_ptr<UserDefaultsStore> HeadlessUserDefaults::store(const std::string& domain, std::string suiteName)
{
    std::lock_guard lock(mutex_);
    auto found = stores_.find(domain);
    if (found != stores_.end())
        return found->second;
    auto created = std::make_shared<FileBackedStore>(fileSystem_, fileFor(domain), std::move(suiteName));
    stores_.emplace(domain, created);
    return created;
}

} // namespace nuvlo::platform::headless
