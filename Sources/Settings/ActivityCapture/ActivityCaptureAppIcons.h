// Application icons as the activity-capture pane shows them: 24 × 24 PNG data URLs, made once per
// bundle id and kept for the life of the process (an application whose icon changes keeps its
// first). Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "Platform/Image.h"

namespace nuvlo {

struct ActivityCaptureAppIcons {
    static constexpr int iconSide = 24;

    // The cached URL of `bundleId`, else the icon rendered and cached; none (and nothing cached)
    // without an icon or when it does not decode or encode. `icon` is asked only on a miss, since
    // reading an icon costs more than the lookup.
    using IconSource = std::function<std::optional<platform::Image>()>;
    static std::optional<std::string> dataURL(const std::string& bundleId, const IconSource& icon);
    // Only tests empty it; the program never does.
    static void clearCache();
};

} // namespace nuvlo
