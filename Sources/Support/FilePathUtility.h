// Local paths from the file references that pages and the backend send: absolute paths, file
// URLs, colon-separated paths, paths relative to the user's desktop, and paths under another
// user's home folder (moved to this user's home when the file is there).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace nuvlo::FilePathUtility {

// A text starting with "/" is a path as it stands; another text holding ":" is colon-separated
// (its first part the volume); otherwise a leading "~" is the home folder and a relative path
// counts from "<home>/Desktop/".
std::string convertToUnixPath(std::string_view reference);

// Nothing for a blank text, a URL that is not an absolute file URL, a text starting with ":"
// and a relative path without ":". A text starting with "/" is returned unchanged.
std::optional<std::string> resolveBridgeArtifactPath(std::string_view reference);

} // namespace nuvlo::FilePathUtility
