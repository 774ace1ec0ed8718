// What the local-model catalogue and its download panel ask of the backend: the catalogue, one
// model's status and size, starting, cancelling and deleting downloads, the machine's facts, the
// download progress of one model, polled often, and its log output as a live stream. Model types
// and variants go into the paths as one escaped segment each.
#pragma once

#include <functional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Models/SystemInfoResponse.h"
#include "Services/APIClient/APIRecords.h"
#include "Platform/Runtime/AsyncStream.h"

namespace nuvlo {

class APIClient;

// A uniform draw from 0 to bound - 1.
using RandomDraw = std::function<int(int bound)>;
RandomDraw systemRandomDraw();

// The manifest's raw body: GET /models/available.
boost::asio::awaitable<std::string> fetchModelCatalogue(APIClient& client);
// The status object's "is_downloaded" (false when absent): GET …/status. A body that is not an
// object of booleans only fails with APIError::decodingFailed.
boost::asio::awaitable<bool> fetchModelIsDownloaded(APIClient& client, std::string modelType, std::string variant);
// The size object's "size" in bytes (0 when absent): GET …/size. A body that is not an object of
// 64-bit integers only fails with APIError::decodingFailed.
boost::asio::awaitable<std::int64_t> fetchModelSize(APIClient& client, std::string modelType, std::string variant);
// POST /models/download with {"request": {"model_type", "variant"}}.
boost::asio::awaitable<OperationResponse> startModelDownload(APIClient& client, std::string modelType, std::string variant);
// POST /models/cancel with {"model_type", "variant"}.
boost::asio::awaitable<OperationResponse> cancelModelDownload(APIClient& client, std::string modelType, std::string variant);
// DELETE /models/predefined/<type>/<variant>.
boost::asio::awaitable<OperationResponse> deleteModel(APIClient& client, std::string modelType, std::string variant);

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
