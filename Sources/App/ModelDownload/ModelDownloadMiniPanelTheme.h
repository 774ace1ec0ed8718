// What the download panel shows of the application itself: its icon, as a PNG data URL.
#pragma once

#include <optional>
#include <string>

namespace nuvlo {

struct ModelDownloadMiniPanelTheme {
    // "data:image/png;base64,…" of the application's icon; none when any step yields nothing.
    static std::optional<std::string> appIconDataUrl();
};

} // namespace nuvlo
