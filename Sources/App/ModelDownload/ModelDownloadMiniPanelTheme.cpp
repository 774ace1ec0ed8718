#include "App/ModelDownload/ModelDownloadMiniPanelTheme.h"

#include <memory>

#include <glib.h>

#include "Platform/Application.h"
#include "Platform/Bitmap.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo {

std::optional<std::string> ModelDownloadMiniPanelTheme::appIconDataUrl()
{
    const auto& application = platform::environment().application;
    const auto tiff = application ? application->iconTIFFRepresentation() : std::nullopt;
    const auto bitmap = tiff ? platform::Bitmap::decode(*tiff) : std::nullopt;
    const auto png = bitmap ? bitmap->pngImage() : std::nullopt;
    if (!png)
        return std::nullopt;
    const std::unique_ptr<gchar, decltype(&g_free)> encoded(
        g_base64_encode(reinterpret_cast<const guchar*>(png->data.data()), png->data.size()), g_free);
    return "data:image/png;base64," + std::string(encoded.get());
}

} // namespace nuvlo
