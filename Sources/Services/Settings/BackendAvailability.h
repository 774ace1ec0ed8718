// The check most settings operations make before anything else.
#pragma once

#include "Services/APIClient/APIClient.h"

namespace nuvlo {

// Throws APIError::backendNotAvailable while the client does not count the backend as available.
inline void requireAvailableBackend(const APIClient& client)
{
    if (!client.isBackendAvailable())
        throw APIError::backendNotAvailable();
}

} // namespace nuvlo
