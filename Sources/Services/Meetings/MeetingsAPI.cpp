#include "Services/Meetings/MeetingsAPI.h"

#include <chrono>
#include <map>
#include <stdexcept>

#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

struct MeetingResponse {
    MeetingListItem metadata;
    std::optional<BackendMeetingTranscript> transcript;

    static constexpr auto fields()
    {
        using T = MeetingResponse;
        return json::fields(json::required("metadata", &T::metadata), json::optional("transcript", &T::transcript));
    }
};

struct MeetingMetadataUpdateRequest {
    std::string name;
    std::optional<std::string> purpose;
    std::vector<std::string> participants;

    static constexpr auto fields()
    {
        using T = MeetingMetadataUpdateRequest;
        return json::fields(json::required("name", &T::name), json::optional("purpose", &T::purpose),
                            json::required("participants", &T::participants));
    }
};

std::pair<MeetingListItem, std::optional<BackendMeetingTranscript>> meetingFromAnswer(const std::string& answer)
{
    auto meeting = json::decodeJSON<MeetingResponse>(answer);
    return {std::move(meeting.metadata), std::move(meeting.transcript)};
}

std::string meetingPath(std::string_view id) { return "/meetings/" + URLEncoding::pathSegment(id); }

std::string analysisPath(std::string_view meetingId, std::string_view filename)
{
    return meetingPath(meetingId) + "/analyses/" + URLEncoding::pathSegment(filename);
}

std::string_view modeText(MeetingSearchTermMode mode) { return mode == MeetingSearchTermMode::or_ ? "or" : "and"; }

class QueryBuilder {
public:
    explicit QueryBuilder(std::string path) : text_(std::move(path)) {}

    void add(std::string_view name, std::string_view value)
    {
        text_.append(first_ ? "?" : "&").append(name).append("=").append(URLEncoding::queryValue(value));
        first_ = false;
    }

    std::string take() && { return std::move(text_); }

private:
    std::string text_;
    bool first_ = true;
};

} // namespace

boost::asio::awaitable<std::vector<MeetingListItem>> listMeetings(APIClient& client, std::int64_t limit,
                                                                  std::int64_t offset)
{
    const auto answer = co_await client.get("/meetings?limit=" + std::to_string(limit) + "&offset=" + std::to_string(offset));
    co_return json::decodeJSON<std::vector<MeetingListItem>>(answer);
}

std::string meetingSearchPath(const std::string& query, const MeetingHistorySearchFilters& filters,
                              std::int64_t limit, std::int64_t offset)
{
    QueryBuilder items("/meetings/search");
    items.add("limit", std::to_string(limit));
    items.add("offset", std::to_string(offset));
    // The free text is sent as typed, blanks included.
    if (!query.empty()) {
        items.add("query", query);
        items.add("query_mode", modeText(filters.queryMode));
    }
    const std::pair<std::string_view, std::pair<const std::string*, MeetingSearchTermMode>> terms[] = {
        {"name", {&filters.name, filters.nameMode}},
        {"purpose", {&filters.purpose, filters.purposeMode}},
        {"participants", {&filters.participants, filters.participantsMode}},
        {"transcript", {&filters.transcript, filters.transcriptMode}},
        {"source", {&filters.source, filters.sourceMode}},
    };
    for (const auto& [key, term] : terms) {
        if (isBlank(*term.first))
            continue;
        items.add(key, *term.first);
        items.add(std::string(key) + "_mode", modeText(term.second));
    }
    if (filters.startDate)
        items.add("start_date", *filters.startDate);
    if (filters.endDate)
        items.add("end_date", *filters.endDate);
    if (filters.processing != MeetingProcessingFilter::any)
        items.add("processing", json::rawText(filters.processing));
    if (filters.analysis != MeetingAnalysisFilter::any)
        items.add("analysis", json::rawText(filters.analysis));
    return std::move(items).take();
}

boost::asio::awaitable<std::vector<MeetingListItem>> searchMeetings(APIClient& client, std::string query,
                                                                    MeetingHistorySearchFilters filters,
                                                                    std::int64_t limit, std::int64_t offset)
{
    const auto answer = co_await client.get(meetingSearchPath(query, filters, limit, offset));
    co_return json::decodeJSON<std::vector<MeetingListItem>>(answer);
}

boost::asio::awaitable<std::pair<MeetingListItem, std::optional<BackendMeetingTranscript>>>
getMeeting(APIClient& client, std::string id)
{
    const auto answer = co_await client.get(meetingPath(id));
    co_return meetingFromAnswer(answer);
}

boost::asio::awaitable<std::vector<AnalysisMetadataEntry>> listMeetingAnalyses(APIClient& client, std::string meetingId)
{
    const auto answer = co_await client.get(meetingPath(meetingId) + "/analyses");
    co_return json::decodeJSON<std::vector<AnalysisMetadataEntry>>(answer);
}

boost::asio::awaitable<MeetingAnalysisResult> getMeetingAnalysis(APIClient& client, std::string meetingId,
                                                                 std::string filename)
{
    const auto answer = co_await client.get(analysisPath(meetingId, filename));
    co_return json::decodeJSON<MeetingAnalysisResult>(answer);
}

boost::asio::awaitable<void> startMeetingAnalysis(APIClient& client, std::string meetingId, MeetingAnalysisConfig config)
{
    auto request = APIRequest::json("POST", meetingPath(meetingId) + "/analyze", json::encodeJSON(config),
                                    std::chrono::seconds(60));
    request.waitsForBackend = false;
    const auto answer = co_await client.send(std::move(request));
    if (answer.status != 200)
        throw std::runtime_error("Failed to start analysis");
    json::decodeJSON<std::map<std::string, std::string>>(answer.body);
}

std::string meetingAnalysisStatusPath(std::string_view meetingId) { return meetingPath(meetingId) + "/analyze/status"; }

boost::asio::awaitable<void> updateMeetingAnalysisProposal(APIClient& client, std::string meetingId,
                                                           std::string filename, std::string proposalId,
                                                           std::string body)
{
    auto path = analysisPath(meetingId, filename) + "/proposals/" + URLEncoding::pathSegment(proposalId);
    co_await client.put(std::move(path), std::move(body));
}

boost::asio::awaitable<void> deleteMeeting(APIClient& client, std::string id) { co_await client.delete_(meetingPath(id)); }

boost::asio::awaitable<void> deleteMeetingAnalysis(APIClient& client, std::string meetingId, std::string filename)
{
    co_await client.delete_(analysisPath(meetingId, filename));
}

boost::asio::awaitable<OperationResponse> discardMeetingRecording(APIClient& client, std::string meetingId)
{
    auto post = client.postEncoded(meetingPath(meetingId) + "/discard-recording", std::nullopt);
    co_return co_await std::move(post);
}

boost::asio::awaitable<void> updateMeetingMetadata(APIClient& client, std::string meetingId, std::string name,
                                                   std::optional<std::string> purpose,
                                                   std::vector<std::string> participants)
{
    if (purpose && purpose->empty())
        purpose.reset();
    const MeetingMetadataUpdateRequest body{std::move(name), std::move(purpose), std::move(participants)};
    co_await client.put(meetingPath(meetingId), json::encodeJSON(body));
}

} // namespace nuvlo
