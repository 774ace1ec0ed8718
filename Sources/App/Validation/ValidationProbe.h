// The file by which a validation session tells its harness that the application is up: one
// compact JSON object with sorted keys, written atomically to the manifest's probe file.
#pragma once

#include <cstdint>
#include <string>

#include "Platform/Runtime/Clock.h"

namespace nuvlo {

struct ValidationProbe {
    // {"application":"Nuvlo Validation","backendAvailable":…,"processIdentifier":…,"sessionID":…,
    //  "updatedAt":"…Z"}, the time in UTC with whole seconds.
    static std::string text(bool backendAvailable, std::int64_t processIdentifier, const std::string& sessionID,
                            runtime::WallTime updatedAt);

    // Writes the probe of the current validation session; outside a session, or when the file
    // cannot be written (a missing folder), nothing happens and nothing is reported.
    static void publishValidationProbe(bool backendAvailable);
};

} // namespace nuvlo
