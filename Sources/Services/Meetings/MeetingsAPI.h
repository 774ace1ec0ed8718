// The backend's meeting history: list and search it, load one meeting with its transcript, list,
// load and delete its stored analyses, save its editable metadata. Each goes through the client's
// verbs, so it waits up to 5 s for the backend to become available.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/AnalysisMetadataEntry.h"
#include "Models/BackendMeetingTranscript.h"
#include "Models/MeetingAnalysisConfig.h"
#include "Models/MeetingAnalysisResult.h"
#include "Models/MeetingHistorySearchFilters.h"
#include "Models/MeetingListItem.h"
#include "Services/APIClient/APIRecords.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<std::vector<MeetingListItem>> listMeetings(APIClient& client, std::int64_t limit,
                                                                  std::int64_t offset);
// "/meetings/search?limit=…&offset=…" and the query and filters that are given, in that order.
std::string meetingSearchPath(const std::string& query, const MeetingHistorySearchFilters& filters,
                              std::int64_t limit, std::int64_t offset);
boost::asio::awaitable<std::vector<MeetingListItem>> searchMeetings(APIClient& client, std::string query,
                                                                    MeetingHistorySearchFilters filters,
                                                                    std::int64_t limit, std::int64_t offset);
// The meeting's metadata and, when it has one, its transcript.
boost::asio::awaitable<std::pair<MeetingListItem, std::optional<BackendMeetingTranscript>>>
getMeeting(APIClient& client, std::string id);
boost::asio::awaitable<std::vector<AnalysisMetadataEntry>> listMeetingAnalyses(APIClient& client, std::string meetingId);
boost::asio::awaitable<MeetingAnalysisResult> getMeetingAnalysis(APIClient& client, std::string meetingId,
                                                                 std::string filename);
// Starts an analysis run: only a 200 whose body is an object of texts counts as started.
boost::asio::awaitable<void> startMeetingAnalysis(APIClient& client, std::string meetingId, MeetingAnalysisConfig config);
// "/meetings/<id>/analyze/status", the run's progress socket.
std::string meetingAnalysisStatusPath(std::string_view meetingId);
// Writes a proposal's state back into its stored analysis; `body` is the JSON object sent.
boost::asio::awaitable<void> updateMeetingAnalysisProposal(APIClient& client, std::string meetingId,
                                                           std::string filename, std::string proposalId,
                                                           std::string body);
boost::asio::awaitable<void> deleteMeeting(APIClient& client, std::string id);
boost::asio::awaitable<void> deleteMeetingAnalysis(APIClient& client, std::string meetingId, std::string filename);
// Throws for a failed request, status or answer.
boost::asio::awaitable<OperationResponse> discardMeetingRecording(APIClient& client, std::string meetingId);
// An absent or empty purpose is left out; the participants are always sent.
boost::asio::awaitable<void> updateMeetingMetadata(APIClient& client, std::string meetingId, std::string name,
                                                   std::optional<std::string> purpose,
                                                   std::vector<std::string> participants);

} // namespace nuvlo
