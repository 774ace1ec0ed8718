// Every place a peer's text becomes one of the client's errors or messages, fed each secret shape
// the log redactor knows: what the client keeps (and logs, shows or sends on) holds no secret,
// keeps the peer's other words, and is the same when redacted again.
#include <functional>

#include <gtest/gtest.h>

#include <boost/json/object.hpp>

#include "Models/AgentTaskTimestamp.h"
#include "Models/AnalysisMode.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIError.h"
#include "Services/Auth/AccountServiceDate.h"
#include "Services/Auth/AuthError.h"
#include "Services/Security/ExecutionApprovalRiskConfirmation.h"
#include "Services/Settings/AuthSettingsError.h"
#include "Services/Transcription/CloudTranscriptionOutcome.h"
#include "Support/LogRedactor.h"
#include "Support/PeerSecretEcho.h"

namespace nuvlo::testing {
namespace {

std::string body(boost::json::object object) { return json::write(object); }

// The failure of decoding a record whose field holds the peer's text.
template <class Field> std::string decodingFailure(const std::string& text)
{
    try {
        json::decode<std::vector<Field>>(boost::json::array{boost::json::string(text)});
    } catch (const json::DecodingError& error) {
        return std::string(error.what()) + "\n" + error.description();
    }
    return "(decoded)";
}

struct ErrorPlace {
    std::string name;
    // What the client keeps of a peer's text.
    std::function<std::string(const std::string& peerText)> kept;
};

const std::vector<ErrorPlace>& errorPlaces()
{
    static const std::vector<ErrorPlace> places = {
        {"backend detail", [](const std::string& text) { return std::string(APIError::serverFailure(400, body({{"detail", text}})).what()); }},
        {"backend detail record",
         [](const std::string& text) {
             const auto error = APIError::serverFailure(409, body({{"detail", {{"message", text}, {"user_action_required", text}}}}));
             return error.payload() + "\n" + error.what();
         }},
        {"backend message", [](const std::string& text) { return APIError::serverMessage(400, text).payload(); }},
        {"connection failure", [](const std::string& text) { return std::string(APIError::connectionFailed(text).what()); }},
        {"decoding failure", [](const std::string& text) { return std::string(APIError::decodingFailed(text).what()); }},
        {"account service error",
         [](const std::string& text) { return AuthError::networkError(text).payload() + "\n" + AuthError::networkError(text).what(); }},
        {"account deletion refusal", [](const std::string& text) { return AuthError::accountDeletionBlocked(text).description(); }},
        {"account settings refusal", [](const std::string& text) { return std::string(AuthSettingsError(400, text).what()); }},
        {"cloud transcription failure",
         [](const std::string& text) { return CloudTranscriptionOutcome::decode(400, body({{"detail", text}})).message(); }},
        {"risk confirmation prompt",
         [](const std::string& text) {
             const auto prompt = ExecutionApprovalRiskConfirmation::prompt(
                 428, body({{"detail", {{"code", "risk_confirmation_required"}, {"title", text}, {"message", text}}}}));
             return prompt ? prompt->title + "\n" + prompt->message : std::string("(no prompt)");
         }},
        {"a date a record refuses", decodingFailure<json::Date>},
        {"an enumeration text a record refuses", decodingFailure<AnalysisMode>},
        {"an agent task's timestamp", decodingFailure<AgentTaskTimestamp>},
        {"an account service date", decodingFailure<AccountServiceDate>},
    };
    return places;
}

TEST(PeerErrorText, NoPlaceThatMakesAnErrorOfAPeersTextKeepsItsSecrets)
{
    std::vector<PeerSecretShape> cases = PeerSecretEcho::shapes();
    cases.push_back({"every shape at once", PeerSecretEcho::text(), {}});
    for (const auto& place : errorPlaces()) {
        for (const auto& shape : cases) {
            const auto peerText = std::string(PeerSecretEcho::keptWords) + " " + shape.text;
            const auto kept = place.kept(peerText);
            EXPECT_EQ(PeerSecretEcho::secretIn(kept), std::nullopt) << place.name << ", " << shape.name << ": " << kept;
            EXPECT_NE(kept.find(PeerSecretEcho::keptWords), std::string::npos) << place.name << ", " << shape.name << ": " << kept;
            EXPECT_EQ(LogRedactor::text(kept), kept) << place.name << ", " << shape.name << ": redacted once is redacted";
        }
    }
}

} // namespace
} // namespace nuvlo::testing
