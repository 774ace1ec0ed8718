#include "Services/Settings/VoiceModeErrorText.h"

#include <fmt/format.h>

#include "Services/APIClient/APIError.h"

namespace nuvlo {

std::string VoiceModeErrorText::message(const std::exception& error)
{
    const auto* failure = dynamic_cast<const APIError*>(&error);
    if (failure && failure->kind() == APIError::Kind::backendNotAvailable)
        return "Nuvlo's backend is not available yet.";
    if (failure && failure->kind() == APIError::Kind::serverError) {
        const auto status = failure->statusCode().value_or(0);
        if (status == 409)
            return "Voice Mode is running or the request conflicts with its current state. Stop Voice Mode, then try again.";
        return fmt::format("Nuvlo's backend returned an error ({}) for Voice Mode.", status);
    }
    return error.what();
}

} // namespace nuvlo
