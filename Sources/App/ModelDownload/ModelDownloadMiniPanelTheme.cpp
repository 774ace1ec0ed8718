#include "App/ModelDownload/ModelDownloadMiniPanelTheme.h"

#include "Platform/Application.h"
#include "Platform/Bitmap.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/Base64.h"

namespace nuvlo {

std::optional<std::string> ModelDownloadMiniPanelTheme::appIconDataUrl()
{
    const auto& application = platform::environment().application;
    const auto tiff = application ? application->iconTIFFRepresentation() : std::nullopt;
    const auto bitmap = tiff ? platform::Bitmap::decode(*tiff) : std::nullopt;
    const auto png = bitmap ? bitmap->pngImage() : std::nullopt;
    if (!png)
        return std::nullopt;
    return "data:image/png;base64," + base64Encoded(png->data);
}

} // namespace nuvlo
