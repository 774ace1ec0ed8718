#include "Settings/Connections/LocalServerCompanionMessages.h"

#include "Support/TextChecks.h"

namespace nuvlo {

std::optional<std::string> LocalServerCompanionMessages::failure(const MCPConnection& connection)
{
    if (!connection.localServer || !connection.localServer->companion)
        return std::nullopt;
    const auto& companion = *connection.localServer->companion;
    if (companion.status == "failed") {
        const auto lastError = trimmingWhiteSpace(companion.lastError ? std::string_view(*companion.lastError) : "");
        if (!lastError.empty())
            return std::string(lastError);
        return "The background program for " + connection.friendlyName + " stopped unexpectedly.";
    }
    if (companion.status == "needs_secrets")
        return "The background program for " + connection.friendlyName + " is missing a secret value.";
    return std::nullopt;
}

} // namespace nuvlo
