#include "Platform/Headless/HeadlessBundle.h"

namespace nuvlo::platform::headless {

HeadlessBundle::HeadlessBundle(std::filesystem::path bundlePath, std::optional<std::filesystem::path> resourcePath,
                               boost::json::object info)
    : bundlePath_(std::move(bundlePath))
    , resourcePath_(std::move(resourcePath))
    , info_(std::move(info))
{
}

std::shared_ptr<HeadlessBundle> HeadlessBundle::forExecutable(const std::filesystem::path& executable)
{
    const auto contents = executable.parent_path().parent_path();
    boost::json::object info{
        {"CFBundleIdentifier", "com.nuvlo.client"},
        {"CFBundleName", "Nuvlo"},
        {"CFBundleShortVersionString", "1.0"},
        {"CFBundleVersion", "1"},
    };
    return std::make_shared<HeadlessBundle>(contents.parent_path(), contents / "Resources", std::move(info));
}

std::optional<boost::json::value> HeadlessBundle::infoValue(const std::string& key) const
{
    auto found = info_.find(key);
    return found == info_.end() ? std::nullopt : std::optional(found->value());
}

std::optional<Image> HeadlessBundle::namedImage(const std::string& name) const
{
    const auto found = namedImages_.find(name);
    return found == namedImages_.end() ? std::nullopt : std::optional<Image>(found->second);
}

} // namespace nuvlo::platform::headless
