#include "Services/MeetingDetection/MeetingDetectionAPI.h"

#include "Models/MeetingDetectionPromptDismissRequest.h"
#include "Models/MeetingDetectionSettingsGetResponse.h"
#include "Models/MeetingDetectionSettingsUpdateResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/BackendAvailability.h"

namespace nuvlo {

namespace {

boost::asio::awaitable<MeetingDetectionOperationResponse> postMeetingDetectionOperation(APIClient& client,
                                                                                       std::string path, std::string body)
{
    // No check up front: the post itself waits for the backend while it warms up, so a report
    // made just after launch still arrives.
    const auto answer = co_await client.post(std::move(path), std::move(body), 120, false);
    co_return json::decodeJSON<MeetingDetectionOperationResponse>(answer);
}

} // namespace

boost::asio::awaitable<MeetingDetectionSettingsData> getMeetingDetectionSettings(APIClient& client)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.get(meetingDetectionSettingsPath);
    co_return json::decodeJSON<MeetingDetectionSettingsGetResponse>(answer).settings;
}

boost::asio::awaitable<MeetingDetectionSettingsData> updateMeetingDetectionSettings(APIClient& client,
                                                                                   MeetingDetectionSettingsUpdate change)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.put(meetingDetectionSettingsPath, json::encodeJSON(change));
    co_return json::decodeJSON<MeetingDetectionSettingsUpdateResponse>(answer).updatedSettings;
}

boost::asio::awaitable<MeetingDetectionStatusResponse> getMeetingDetectionStatus(APIClient& client)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.get("/meeting-detection/status");
    co_return json::decodeJSON<MeetingDetectionStatusResponse>(answer);
}

boost::asio::awaitable<MeetingDetectionOperationResponse> dismissMeetingDetectionPrompt(APIClient& client,
                                                                                       std::string promptKey, bool joined)
{
    const MeetingDetectionPromptDismissRequest request{std::move(promptKey), joined};
    return postMeetingDetectionOperation(client, "/meeting-detection/prompt/dismiss", json::encodeJSON(request));
}

boost::asio::awaitable<MeetingDetectionOperationResponse> startMeetingDetection(APIClient& client)
{
    return postMeetingDetectionOperation(client, "/meeting-detection/start", "");
}

boost::asio::awaitable<MeetingDetectionOperationResponse> stopMeetingDetection(APIClient& client)
{
    return postMeetingDetectionOperation(client, "/meeting-detection/stop", "");
}

} // namespace nuvlo
