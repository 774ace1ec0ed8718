// What the local-model catalogue and its download panel ask of the backend beyond the catalogue:
// the machine's facts, the download progress of one model, polled often, and its log output as a
// live stream.
#pragma once

#include <functional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Models/SystemInfoResponse.h"
#include "Platform/Runtime/AsyncStream.h"

namespace nuvlo {

class APIClient;

// A uniform draw from 0 to bound - 1.
using RandomDraw = std::function<int(int bound)>;
RandomDraw systemRandomDraw();

// What the backend knows of the machine: GET /models/system-info.
boost::asio::awaitable<SystemInfoResponse> getSystemInfo(APIClient& client);

// The backend's progress object for one download as it arrives (its "status" and "progress" are
// read by the callers). Fails at once with APIError::backendNotAvailable while the backend is not
// known to be up; no waiting, a 5 s time-out, and a debug line on about one call in five, as `draw`
// decides. An identifier that is empty, "." or ".." fails with APIError::invalidURL.
boost::asio::awaitable<boost::json::object> fetchModelDownloadProgressMetadata(APIClient& client, std::string modelType,
                                                                               std::string variant,
                                                                               RandomDraw draw = systemRandomDraw());

// The "log" texts of the download's server-sent events, while they arrive. Never fails: a failure
// is logged ("❌ Log streaming error: …") and ends the stream. Dropping the stream, or cancelling
// the wait on it, drops the connection.
runtime::AsyncStream<std::string> streamModelLogs(APIClient& client, std::string modelType, std::string variant);

} // namespace nuvlo
