#include "Settings/ActivityCapture/ActivityCaptureAppIcons.h"

#include <unordered_map>

#include "Platform/Bitmap.h"
#include "Support/Base64.h"

namespace nuvlo {

namespace {

std::unordered_map<std::string, std::string>& appIconDataUrlCache()
{
    static std::unordered_map<std::string, std::string> cache;
    return cache;
}

std::optional<std::string> renderedIconDataURL(const platform::Image& icon)
{
    const auto bitmap = platform::Bitmap::decode(icon);
    const auto scaled = bitmap ? bitmap->scaled(ActivityCaptureAppIcons::iconSide, ActivityCaptureAppIcons::iconSide) : std::nullopt;
    const auto png = scaled ? scaled->pngImage() : std::nullopt;
    if (!png)
        return std::nullopt;
    return "data:image/png;base64," + base64Encoded(png->data);
}

} // namespace

std::optional<std::string> ActivityCaptureAppIcons::dataURL(const std::string& bundleId, const IconSource& icon)
{
    auto& cache = appIconDataUrlCache();
    if (const auto found = cache.find(bundleId); found != cache.end())
        return found->second;
    const auto image = icon();
    if (!image)
        return std::nullopt;
    auto url = renderedIconDataURL(*image);
    if (url)
        cache.emplace(bundleId, *url);
    return url;
}

void ActivityCaptureAppIcons::clearCache() { appIconDataUrlCache().clear(); }

} // namespace nuvlo
