#include "App/Validation/ValidationProbe.h"

#include <chrono>

#include <boost/json/object.hpp>

#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/Date.h"
#include "Platform/JSON/ISO8601.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Runtime.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {

std::string ValidationProbe::text(bool backendAvailable, std::int64_t processIdentifier, const std::string& sessionID,
                                  runtime::WallTime updatedAt)
{
    // Members in key order: the writer keeps them as they are.
    boost::json::object probe;
    probe["application"] = "Nuvlo Validation";
    probe["backendAvailable"] = backendAvailable;
    probe["processIdentifier"] = processIdentifier;
    probe["sessionID"] = sessionID;
    probe["updatedAt"] = json::formatISO8601Date(json::Date(std::chrono::floor<std::chrono::seconds>(updatedAt)));
    return json::write(probe);
}

void ValidationProbe::publishValidationProbe(bool backendAvailable)
{
    const auto* manifest = NuvloRuntimeProfile::current().manifest();
    if (!manifest)
        return;
    const auto path = FileURL::path(manifest->probeURL.buffer());
    if (!path)
        return;
    auto& environment = platform::environment();
    const auto probe = text(backendAvailable, environment.processInfo->processIdentifier(), manifest->sessionID,
                            runtime::Runtime::current().clock().wallNow());
    // A failed write is dropped: the probe is not retried.
    (void)environment.fileSystem->writeFile(*path, probe, platform::WriteMode::atomic);
}

} // namespace nuvlo
