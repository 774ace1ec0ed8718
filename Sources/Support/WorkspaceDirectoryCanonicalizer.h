// Checks a folder the user picked as a workspace and gives its canonical path.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace nuvlo::WorkspaceDirectoryCanonicalizer {

enum class Failure { notAbsolutePath, doesNotExist, notDirectory, notAccessible };

// What the callers show for each failure.
std::string_view message(Failure failure);

// The folder's path with "." and ".." folded and symbolic links resolved, or why it cannot serve.
// A URL that is not a file URL is no absolute path.
std::variant<std::string, Failure> canonicalize(std::string_view fileURL);

} // namespace nuvlo::WorkspaceDirectoryCanonicalizer
