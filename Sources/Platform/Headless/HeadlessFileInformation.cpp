#include "Platform/Headless/HeadlessFileInformation.h"

#include <cstdint>

#include "Platform/Bitmap.h"

namespace nuvlo::platform::headless {

namespace {

std::string typeName(ContentType type)
{
    switch (type) {
    case ContentType::folder: return "folder";
    case ContentType::bundle: return "bundle";
    case ContentType::applicationBundle: return "application-bundle";
    case ContentType::unixExecutable: return "unix-executable";
    case ContentType::data: return "data";
    }
    return "data";
}

// A colour of its own for every tag, the same in every run.
Pixel tagColor(const std::string& tag)
{
    std::uint32_t hash = 2166136261u;
    for (const unsigned char c : tag)
        hash = (hash ^ c) * 16777619u;
    return Pixel{std::uint8_t(hash), std::uint8_t(hash >> 8), std::uint8_t(hash >> 16), 255};
}

} // namespace

std::optional<ContentType> HeadlessFileInformation::contentType(const std::filesystem::path& path) const
{
    std::lock_guard lock(mutex_);
    auto found = types_.find(path.lexically_normal());
    return found == types_.end() ? std::nullopt : std::optional(found->second);
}

std::optional<boost::json::object> HeadlessFileInformation::bundleInfo(const std::filesystem::path& path) const
{
    std::lock_guard lock(mutex_);
    auto found = infos_.find(path.lexically_normal());
    return found == infos_.end() ? std::nullopt : std::optional(found->second);
}

std::string HeadlessFileInformation::displayName(const std::filesystem::path& path) const
{
    std::lock_guard lock(mutex_);
    auto normal = path.lexically_normal();
    auto found = names_.find(normal);
    if (found != names_.end())
        return found->second;
    if (!normal.has_filename())
        normal = normal.parent_path();
    return normal.filename().string();
}

Icon HeadlessFileInformation::icon(const std::filesystem::path& path) const
{
    std::lock_guard lock(mutex_);
    const auto normal = path.lexically_normal();
    const auto found = icons_.find(normal);
    return found != icons_.end() ? found->second : defaultIcon("file:" + normal.string());
}

Icon HeadlessFileInformation::icon(ContentType type) const { return defaultIcon("type:" + typeName(type)); }

void HeadlessFileInformation::setContentType(const std::filesystem::path& path, ContentType type)
{
    std::lock_guard lock(mutex_);
    types_[path.lexically_normal()] = type;
}

void HeadlessFileInformation::setBundleInfo(const std::filesystem::path& path, boost::json::object info)
{
    std::lock_guard lock(mutex_);
    infos_[path.lexically_normal()] = std::move(info);
}

void HeadlessFileInformation::setDisplayName(const std::filesystem::path& path, std::string name)
{
    std::lock_guard lock(mutex_);
    names_[path.lexically_normal()] = std::move(name);
}

void HeadlessFileInformation::setIcon(const std::filesystem::path& path, Icon icon)
{
    std::lock_guard lock(mutex_);
    icons_[path.lexically_normal()] = std::move(icon);
}

Icon HeadlessFileInformation::defaultIcon(const std::string& tag)
{
    constexpr int side = 32;
    const auto bitmap = Bitmap::make(side, side, std::vector<Pixel>(side * side, tagColor(tag)));
    return Icon{bitmap->pngImage().value(), Size{side, side}};
}

} // namespace nuvlo::platform::headless
