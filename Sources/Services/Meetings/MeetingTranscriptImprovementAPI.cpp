#include "Services/Meetings/MeetingTranscriptImprovementAPI.h"

#include <boost/json/object.hpp>
#include <fmt/format.h>

#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"

namespace nuvlo {

namespace {

constexpr auto improvementTimeout = std::chrono::seconds(60);

std::string improvementPath(std::string_view meetingId, std::string_view action)
{
    return "/meetings/" + URLEncoding::pathSegment(meetingId) + "/" + std::string(action);
}

boost::asio::awaitable<APIResponse> sendImprovement(APIClient& client, APIRequest request)
{
    request.waitsForBackend = false;
    auto send = client.send(std::move(request));
    co_return co_await std::move(send);
}

} // namespace

boost::asio::awaitable<APIResponse> startMeetingPostProcessing(APIClient& client, std::string meetingId,
                                                               std::string model, std::string operation)
{
    auto body = json::write(boost::json::object{{"model", model}, {"operation", operation}});
    auto request = APIRequest::json("POST", improvementPath(meetingId, "post-process"), std::move(body), improvementTimeout);
    auto send = sendImprovement(client, std::move(request));
    co_return co_await std::move(send);
}

std::string meetingPostProcessingStatusURL(const APIClient& client, const std::string& meetingId)
{
    return fmt::format("ws://localhost:{}{}", client.currentPort(), improvementPath(meetingId, "post-process/status"));
}

boost::asio::awaitable<APIResponse> retranscribeMeetingWindow(APIClient& client, std::string meetingId,
                                                              std::string model, double startSeconds,
                                                              double endSeconds)
{
    auto path = improvementPath(meetingId, "retranscribe-window");
    auto body = json::write(boost::json::object{
        {"model", model}, {"start_seconds", startSeconds}, {"end_seconds", endSeconds}, {"live", true}});
    auto request = APIRequest::json("POST", std::move(path), std::move(body), improvementTimeout);
    auto send = sendImprovement(client, std::move(request));
    co_return co_await std::move(send);
}

boost::asio::awaitable<APIResponse> completeWindowedRetranscription(APIClient& client, std::string meetingId)
{
    APIRequest request;
    request.method = "POST";
    request.path = improvementPath(meetingId, "complete-windowed-retranscription");
    request.timeout = improvementTimeout;
    auto send = sendImprovement(client, std::move(request));
    co_return co_await std::move(send);
}

boost::asio::awaitable<APIResponse> prepareRetranscriptionModel(APIClient& client, std::string model)
{
    auto body = json::write(boost::json::object{{"model", model}});
    auto request = APIRequest::json("POST", "/meetings/prepare-retranscription-model", std::move(body),
                                    std::chrono::seconds(30));
    auto send = sendImprovement(client, std::move(request));
    co_return co_await std::move(send);
}

} // namespace nuvlo
