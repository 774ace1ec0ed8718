// Memory intelligence: its settings, the memory documents and proposed entries, manual runs, skill
// candidates, saved skills and the reconciliation session. Answers are read with snake_case keys
// converted to the records' member names; an answer that does not decode fails with the decoder's
// error.
#pragma once

#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/value.hpp>

#include "Models/MemoryDocumentDTO.h"
#include "Models/MemoryIntelligenceSettingsDTO.h"
#include "Models/MemoryProposalDTO.h"
#include "Models/MemoryRunNowDTO.h"
#include "Models/ReconciliationStatusDTO.h"
#include "Models/SkillCandidateDTO.h"
#include "Models/SkillDTO.h"

namespace nuvlo {

class APIClient;

// The settings record the memory-intelligence and skills panes both change.
inline constexpr const char* memoryIntelligenceSettingsPath = "/settings/memory-intelligence";

boost::asio::awaitable<MemoryIntelligenceSettingsDTO> getMemoryIntelligenceSettings(APIClient& client);
// Writes the whole record; returns the settings the backend stored.
boost::asio::awaitable<MemoryIntelligenceSettingsDTO> updateMemoryIntelligenceSettings(APIClient& client,
                                                                                       MemoryIntelligenceSettingsDTO settings);
// Writes only `key` (a snake_case settings key); the backend keeps the others.
boost::asio::awaitable<MemoryIntelligenceSettingsDTO> updateMemoryIntelligenceSetting(APIClient& client, std::string key,
                                                                                      boost::json::value value);
boost::asio::awaitable<std::vector<MemoryDocumentDTO>> listMemoryDocuments(APIClient& client);
boost::asio::awaitable<std::vector<MemoryProposalDTO>> listMemoryProposals(APIClient& client);
boost::asio::awaitable<void> declineMemoryProposal(APIClient& client, std::string id);
boost::asio::awaitable<MemoryRunNowDTO> runMemoryIntelligenceNow(APIClient& client);
boost::asio::awaitable<std::vector<SkillCandidateDTO>> listSkillCandidates(APIClient& client);
boost::asio::awaitable<void> declineSkillCandidate(APIClient& client, std::string id);
boost::asio::awaitable<std::vector<SkillDTO>> listSkills(APIClient& client);
boost::asio::awaitable<void> deleteSkill(APIClient& client, std::string slug);
boost::asio::awaitable<ReconciliationStatusDTO> getReconciliationStatus(APIClient& client);
// Starts a session with the body {}; the answer is not read.
boost::asio::awaitable<void> startReconciliationSession(APIClient& client);
// Posts without a body; the answer is not read.
boost::asio::awaitable<void> discardReconciliationSession(APIClient& client);

} // namespace nuvlo
