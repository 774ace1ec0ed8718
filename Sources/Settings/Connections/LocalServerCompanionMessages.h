// What the user reads about a local server's companion process that failed or lacks a secret.
#pragma once

#include <optional>
#include <string>

#include "Models/MCPConnection.h"

namespace nuvlo {

struct LocalServerCompanionMessages {
    // None while the companion is neither "failed" nor "needs_secrets", or there is none.
    static std::optional<std::string> failure(const MCPConnection& connection);
};

} // namespace nuvlo
