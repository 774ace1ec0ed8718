#include "Platform/Headless/HeadlessUserDefaults.h"

#include <map>
#include <optional>

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include "Platform/FileSystem.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo::platform::headless {

namespace {

// One domain's values. Reads are answered from this process's snapshot; each change is written
// under the domain file's lock onto the file as it is then, so it changes only its own key and
// keeps what other processes wrote, and the snapshot becomes what the file then holds. A change
// that could not be written (a failed write, a file that cannot be read or parsed, which is never
// taken as empty and is left as it is) stays in memory and is written with the next change.
class FileBackedStore final : public UserDefaultsStore {
public:
    FileBackedStore(std::shared_ptr<FileSystem> fileSystem, std::filesystem::path file, std::string suiteName)
        : fileSystem_(std::move(fileSystem))
        , file_(std::move(file))
        , suiteName_(std::move(suiteName))
    {
        if (auto stored = storedValues())
            values_ = std::move(*stored);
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
        std::lock_guard lock(mutex_);
        values_[key] = value;
        unwritten_.insert_or_assign(std::string(key), std::move(value));
        persist();
    }

    void remove(std::string_view key) override
    {
        std::lock_guard lock(mutex_);
        values_.erase(key);
        unwritten_.insert_or_assign(std::string(key), std::nullopt);
        persist();
    }

private:
    // The file's values; an empty object for an empty or absent file (the lock makes it empty),
    // nothing for one that cannot be read or is not a JSON object.
    std::optional<boost::json::object> storedValues() const
    {
        auto contents = fileSystem_->readFile(file_);
        if (!contents)
            return contents.error().code == std::errc::no_such_file_or_directory ? std::optional(boost::json::object())
                                                                                  : std::nullopt;
        if (contents.value().empty())
            return boost::json::object();
        auto parsed = json::tryParse(contents.value());
        if (!parsed || !parsed->is_object())
            return std::nullopt;
        return std::move(parsed->as_object());
    }

    void persist()
    {
        if (!fileSystem_->createDirectories(file_.parent_path()))
            return;
        const auto locked = fileSystem_->lockFile(file_);
        if (!locked)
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
        if (fileSystem_->writeFile(file_, boost::json::serialize(*stored), WriteMode::atomic))
            unwritten_.clear();
        values_ = std::move(*stored);
    }

    std::shared_ptr<FileSystem> fileSystem_;
    std::filesystem::path file_;
    std::string suiteName_;
    mutable std::mutex mutex_;
    boost::json::object values_;
    // Changes not yet in the file: a value set, or nothing for a key removed.
    std::map<std::string, std::optional<boost::json::value>, std::less<>> unwritten_;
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
