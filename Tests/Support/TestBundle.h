// The client's bundle for one test, inside a folder of the test's own: the build tree's resources
// (the icons, the backend's start script and stand-in) are linked in, and the pages a test writes
// into it stay with that test instead of landing in the build tree.
#pragma once

#include <filesystem>
#include <memory>

#include "Platform/Headless/HeadlessBundle.h"

namespace nuvlo::testing {

// `<folder>/Applications/NuvloClient.app`, made on first call.
std::shared_ptr<platform::headless::HeadlessBundle> testBundle(const std::filesystem::path& folder);

} // namespace nuvlo::testing
