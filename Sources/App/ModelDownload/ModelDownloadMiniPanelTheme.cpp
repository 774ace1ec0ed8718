#include "App/ModelDownload/ModelDownloadMiniPanelTheme.h"

#include "Platform/Application.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo {

std::optional<std::string> ModelDownloadMiniPanelTheme::appIconDataUrl()
{
    const auto& application = platform::environment().application;
    const auto tiff = application ? application->iconTIFFRepresentation() : std::nullopt;
    if (!tiff)
        return std::nullopt;
    return std::nullopt;
}

} // namespace nuvlo
