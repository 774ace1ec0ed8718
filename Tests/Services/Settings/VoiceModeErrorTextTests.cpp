#include <stdexcept>

#include <gtest/gtest.h>

#include "Services/APIClient/APIError.h"
#include "Services/Settings/VoiceModeErrorText.h"

namespace nuvlo {
namespace {

TEST(VoiceModeErrorText, TurnsEachFailureIntoItsSentence)
{
    const std::vector<std::pair<APIError, std::string>> cases = {
        {APIError::backendNotAvailable(), "Nuvlo's backend is not available yet."},
        {APIError::serverError(409),
         "Voice Mode is running or the request conflicts with its current state. Stop Voice Mode, then try again."},
        {APIError::serverError(500), "Nuvlo's backend returned an error (500) for Voice Mode."},
        {APIError::serverMessage(409, "Voice pack missing."), "Voice pack missing."},
        {APIError::connectionFailed(std::string("Connection refused")), "Could not reach the Nuvlo backend: Connection refused"},
        {APIError::invalidResponse(), "The Nuvlo backend returned a response that could not be understood."},
    };
    for (const auto& [error, text] : cases)
        EXPECT_EQ(VoiceModeErrorText::message(error), text);
    EXPECT_EQ(VoiceModeErrorText::message(std::runtime_error("engine stopped")), "engine stopped");
}

} // namespace
} // namespace nuvlo
