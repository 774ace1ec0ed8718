#include "Models/TranscriptionReadinessResponse.h"

#include "Support/TextChecks.h"

namespace nuvlo {

std::optional<std::string> TranscriptionReadinessResponse::blockingMessage() const
{
    if (ready)
        return std::nullopt;
    if (!message)
        return std::nullopt;
    const auto trimmed = trimmingWhiteSpace(*message);
    return trimmed.empty() ? std::nullopt : std::optional(std::string(trimmed));
}

} // namespace nuvlo
