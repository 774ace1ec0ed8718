#include "Services/MemoryIntelligence/MemoryIntelligenceAPI.h"

#include "Models/MemoryDocumentListDTO.h"
#include "Models/MemoryIntelligenceSettingsResponseDTO.h"
#include "Models/MemoryIntelligenceSettingsUpdateResponseDTO.h"
#include "Models/MemoryProposalListDTO.h"
#include "Models/SkillCandidateListDTO.h"
#include "Models/SkillListDTO.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"

namespace nuvlo {

namespace {

template <class Answer>
boost::asio::awaitable<Answer> getDecoded(APIClient& client, std::string path)
{
    co_return json::decodeJSON<Answer>(co_await client.get(std::move(path)), json::KeyDecodingStrategy::convertFromSnakeCase);
}

// The body {} with "Content-Type: application/json"; the answer is not read.
boost::asio::awaitable<std::string> postEmpty(APIClient& client, std::string path)
{
    co_return co_await client.postForData(std::move(path), std::optional(EmptyBody{}));
}

} // namespace

boost::asio::awaitable<MemoryIntelligenceSettingsDTO> getMemoryIntelligenceSettings(APIClient& client)
{
    co_return (co_await getDecoded<MemoryIntelligenceSettingsResponseDTO>(client, memoryIntelligenceSettingsPath)).settings;
}

boost::asio::awaitable<MemoryIntelligenceSettingsDTO> updateMemoryIntelligenceSettings(APIClient& client,
                                                                                       MemoryIntelligenceSettingsDTO settings)
{
    auto body = json::encodeJSON(settings, json::KeyEncodingStrategy::convertToSnakeCase);
    const auto answer = co_await client.put(memoryIntelligenceSettingsPath, std::move(body));
    co_return json::decodeJSON<MemoryIntelligenceSettingsUpdateResponseDTO>(answer, json::KeyDecodingStrategy::convertFromSnakeCase)
        .updatedSettings;
}

boost::asio::awaitable<MemoryIntelligenceSettingsDTO> updateMemoryIntelligenceSetting(APIClient& client, std::string key,
                                                                                      boost::json::value value)
{
    boost::json::object change;
    change[key] = std::move(value);
    auto body = json::write(change);
    const auto answer = co_await client.put(memoryIntelligenceSettingsPath, std::move(body));
    co_return json::decodeJSON<MemoryIntelligenceSettingsUpdateResponseDTO>(answer, json::KeyDecodingStrategy::convertFromSnakeCase)
        .updatedSettings;
}

boost::asio::awaitable<std::vector<MemoryDocumentDTO>> listMemoryDocuments(APIClient& client)
{
    co_return (co_await getDecoded<MemoryDocumentListDTO>(client, "/memory/")).documents;
}

boost::asio::awaitable<std::vector<MemoryProposalDTO>> listMemoryProposals(APIClient& client)
{
    co_return (co_await getDecoded<MemoryProposalListDTO>(client, "/memory/promotions")).proposals;
}

boost::asio::awaitable<void> declineMemoryProposal(APIClient& client, std::string id)
{
    co_await postEmpty(client, "/memory/promotions/" + URLEncoding::pathSegment(id) + "/decline");
}

boost::asio::awaitable<MemoryRunNowDTO> runMemoryIntelligenceNow(APIClient& client)
{
    co_return json::decodeJSON<MemoryRunNowDTO>(co_await postEmpty(client, "/memory/run-now"),
                                                json::KeyDecodingStrategy::convertFromSnakeCase);
}

boost::asio::awaitable<std::vector<SkillCandidateDTO>> listSkillCandidates(APIClient& client)
{
    co_return (co_await getDecoded<SkillCandidateListDTO>(client, "/memory/skill-candidates")).candidates;
}

boost::asio::awaitable<void> declineSkillCandidate(APIClient& client, std::string id)
{
    co_await postEmpty(client, "/memory/skill-candidates/" + URLEncoding::pathSegment(id) + "/decline");
}

boost::asio::awaitable<std::vector<SkillDTO>> listSkills(APIClient& client)
{
    co_return (co_await getDecoded<SkillListDTO>(client, "/memory/skills")).skills;
}

boost::asio::awaitable<void> deleteSkill(APIClient& client, std::string slug)
{
    co_await client.delete_("/memory/skills/" + URLEncoding::pathSegment(slug));
}

boost::asio::awaitable<ReconciliationStatusDTO> getReconciliationStatus(APIClient& client)
{
    co_return co_await getDecoded<ReconciliationStatusDTO>(client, "/memory/reconciliation/session/status");
}

boost::asio::awaitable<void> startReconciliationSession(APIClient& client)
{
    co_await postEmpty(client, "/memory/reconciliation/session");
}

boost::asio::awaitable<void> discardReconciliationSession(APIClient& client)
{
    co_await client.postForData("/memory/reconciliation/session/discard", std::optional<EmptyBody>());
}

} // namespace nuvlo
