// The pass-through channel of the meeting cloud-transcription pane.
#pragma once

#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Services/Transcription/CloudTranscriptionOutcome.h"

namespace nuvlo {

class APIClient;

// `method` (GET, PUT, POST or DELETE) on /meetings/cloud-transcription + `path` (empty, or "/"
// and segments of letters, digits, "-" and "_"), with `body` as JSON. Never fails: every failure
// is a message for the user. While the backend is not known to be up it is probed once.
boost::asio::awaitable<CloudTranscriptionOutcome> sendCloudTranscriptionRequest(APIClient& client, std::string method,
                                                                                std::string path,
                                                                                std::optional<boost::json::object> body);

} // namespace nuvlo
