#include "Support/IconDataURL.h"

#include <memory>

#include <glib.h>

#include "Platform/Bitmap.h"

namespace nuvlo {

std::optional<std::string> pngDataURL(const platform::Image& image, int pixels)
{
    const auto decoded = platform::Bitmap::decode(image);
    if (!decoded)
        return std::nullopt;
    const auto redrawn = decoded->scaled(pixels, pixels);
    const auto png = redrawn ? redrawn->pngImage() : std::nullopt;
    if (!png)
        return std::nullopt;
    const std::unique_ptr<gchar, decltype(&g_free)> text(
        g_base64_encode(reinterpret_cast<const guchar*>(png->data.data()), png->data.size()), &g_free);
    return "data:image/png;base64," + std::string(text.get());
}

} // namespace nuvlo
