#include "Support/TestBundle.h"

namespace nuvlo::testing {

namespace fs = std::filesystem;

std::shared_ptr<platform::headless::HeadlessBundle> testBundle(const fs::path& folder)
{
    const auto built = fs::path(NUVLO_BUILD_DIR) / "NuvloClient.app/Contents";
    const auto contents = folder / "Applications/NuvloClient.app/Contents";
    fs::create_directories(contents / "MacOS");
    fs::create_directories(contents / "Resources");
    // Only what the build puts there: anything else in the build's bundle is no test's to share.
    const auto link = [](const fs::path& target, const fs::path& at) {
        if (!fs::exists(fs::symlink_status(at)))
            fs::create_symlink(target, at);
    };
    link(built / "MacOS/NuvloClient", contents / "MacOS/NuvloClient");
    for (const char* resource : {"DockIcon.png", "StatusBarResources", "backend"})
        link(built / "Resources" / resource, contents / "Resources" / resource);
    return platform::headless::HeadlessBundle::forExecutable(contents / "MacOS/NuvloClient");
}

} // namespace nuvlo::testing
