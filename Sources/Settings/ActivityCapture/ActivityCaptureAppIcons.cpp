#include "Settings/ActivityCapture/ActivityCaptureAppIcons.h"

#include <unordered_map>

#include "Support/IconDataURL.h"

namespace nuvlo {

namespace {

std::unordered_map<std::string, std::string>& appIconDataUrlCache()
{
    static std::unordered_map<std::string, std::string> cache;
    return cache;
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
    auto url = pngDataURL(*image, iconSide);
    if (url)
        cache.emplace(bundleId, *url);
    return url;
}

void ActivityCaptureAppIcons::clearCache() { appIconDataUrlCache().clear(); }

} // namespace nuvlo
