// The one check every page bridge makes before it acts on a message: the message comes from the
// main frame of a page that lies under the trusted folder (the application's resources).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "Platform/WebView.h"

namespace nuvlo {

struct TrustedPageFrame {
    // The folder with "/" at its end.
    static std::string rootWithSlash(std::string_view root);
    // The bundle's resource folder, standardised; none when the bundle reports none.
    static std::optional<std::string> defaultRoot();

    // The main frame of a "file:" page whose path lies under `trustedRoot`.
    static bool isTrustedMainFrame(const platform::ScriptMessage& message, std::string_view trustedRoot);
};

} // namespace nuvlo
