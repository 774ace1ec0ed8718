#include "Platform/Headless/HeadlessUserDefaults.h"

#include <boost/json/object.hpp>
#include <boost/json/serialize.hpp>

#include "Platform/FileSystem.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo::platform::headless {

namespace {

// One domain's values, written through to its file on every change. A failed write keeps the
// values in memory; the next change writes the whole domain again.
class FileBackedStore final : public UserDefaultsStore {
public:
    FileBackedStore(std::shared_ptr<FileSystem> fileSystem, std::filesystem::path file, std::string suiteName)
        : fileSystem_(std::move(fileSystem))
        , file_(std::move(file))
        , suiteName_(std::move(suiteName))
    {
        auto contents = fileSystem_->readFile(file_);
        if (!contents)
            return;
        auto parsed = json::tryParse(contents.value());
        if (parsed && parsed->is_object())
            values_ = std::move(parsed->as_object());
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
        values_[key] = std::move(value);
        persist();
    }

    void remove(std::string_view key) override
    {
        std::lock_guard lock(mutex_);
        if (values_.erase(key) > 0)
            persist();
    }

private:
    void persist()
    {
        if (fileSystem_->createDirectories(file_.parent_path()))
            (void)fileSystem_->writeFile(file_, boost::json::serialize(values_), WriteMode::atomic);
    }

    std::shared_ptr<FileSystem> fileSystem_;
    std::filesystem::path file_;
    std::string suiteName_;
    mutable std::mutex mutex_;
    boost::json::object values_;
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
