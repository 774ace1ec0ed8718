// Application icons as the activity-capture pane shows them: 24 × 24 PNG data URLs, made once per
// bundle id and kept for the life of the process (an application whose icon changes keeps its
// first). Main thread only.
#pragma once

#include <optional>
#include <string>

#include "Platform/Image.h"

namespace nuvlo {

struct ActivityCaptureAppIcons {
    static constexpr int iconSide = 24;

    // The cached URL of `bundleId`, else `icon` rendered and cached; none (and nothing cached)
    // without an icon or when it does not decode or encode.
    static std::optional<std::string> dataURL(const std::string& bundleId, const std::optional<platform::Image>& icon);
    // Only tests empty it; the program never does.
    static void clearCache();
};

} // namespace nuvlo
