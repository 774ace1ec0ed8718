// The frontmost-window script: finds the frontmost process and its first window, captures the
// window's rectangle with the screen-capture tool into the capture folder and answers one line
// "name|title|bundle identifier|status". "__EXCLUDED_BUNDLE_IDS__" stands where the list of
// excluded identifiers goes.
#pragma once

#include <string_view>

namespace nuvlo {

std::string_view frontmostWindowScriptTemplate();

} // namespace nuvlo
