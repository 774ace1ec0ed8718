#include "App/URLCallbacks/RuntimeDockIcon.h"

#include "Platform/Application.h"
#include "Platform/Bundle.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

bool RuntimeDockIcon::applyRuntimeCircularDockIcon()
{
    auto& environment = platform::environment();
    const auto resources = environment.mainBundle ? environment.mainBundle->resourcePath() : std::nullopt;
    if (!resources || !environment.application->setIconImage(*resources / "DockIcon.png")) {
        DevLogger::shared().warning("Unable to load DockIcon.png for runtime Dock icon", "AppDelegate");
        return false;
    }
    DevLogger::shared().info("Applied runtime circular Dock icon", "AppDelegate");
    return true;
}

} // namespace nuvlo
