// The backend's improvement of a meeting's stored transcript: a post-processing run of one source
// and its status socket, a re-transcribed window, the mark that windowed re-transcription is
// complete, and loading the model for it. Each answer comes back whatever its status, for the
// caller to judge; none waits for the backend to become available. A meeting id goes into the path
// as one segment: one that cannot be (empty, "." or "..") throws APIError::invalidURL before
// anything is sent.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "Services/APIClient/APIRequest.h"

namespace nuvlo {

class APIClient;

// POST "/meetings/<id>/post-process" {"model", "operation"}, 60 s.
boost::asio::awaitable<APIResponse> startMeetingPostProcessing(APIClient& client, std::string meetingId,
                                                               std::string model, std::string operation);
// "ws://localhost:<port>/meetings/<id>/post-process/status".
std::string meetingPostProcessingStatusURL(const APIClient& client, const std::string& meetingId);
// POST "/meetings/<id>/retranscribe-window" {"model", "start_seconds", "end_seconds", "live": true},
// 60 s. A bound that is no finite number throws json::EncodingError unsent.
boost::asio::awaitable<APIResponse> retranscribeMeetingWindow(APIClient& client, std::string meetingId,
                                                              std::string model, double startSeconds,
                                                              double endSeconds);
// POST "/meetings/<id>/complete-windowed-retranscription" without a body, 60 s.
boost::asio::awaitable<APIResponse> completeWindowedRetranscription(APIClient& client, std::string meetingId);
// POST "/meetings/prepare-retranscription-model" {"model"}, 30 s.
boost::asio::awaitable<APIResponse> prepareRetranscriptionModel(APIClient& client, std::string model);

} // namespace nuvlo
