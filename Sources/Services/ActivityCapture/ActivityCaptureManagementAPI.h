// Watching and managing the backend's activity capture: its state, statistics of the stored
// files, the automatic clean-up, deleting every capture, and a manual processing run. Each fails
// with APIError::backendNotAvailable at once while the backend is not available.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/ActivityCaptureStatusResponse.h"
#include "Models/ActivityProcessingProgressResponse.h"
#include "Models/CaptureStatsResponse.h"
#include "Models/ClearBacklogResponse.h"
#include "Models/CleanupSettingsResponse.h"
#include "Models/ClearCapturesResponse.h"

namespace nuvlo {

class APIClient;

// These five write their request and answer to the client's log; an answer that does not decode
// fails with APIError::decodingFailed.
boost::asio::awaitable<ActivityCaptureStatusResponse> fetchActivityCaptureStatus(APIClient& client);
boost::asio::awaitable<CaptureStatsResponse> fetchCaptureStats(APIClient& client);
boost::asio::awaitable<CleanupSettingsResponse> fetchCleanupSettings(APIClient& client);
boost::asio::awaitable<CleanupSettingsResponse> updateCleanupSettings(APIClient& client, bool autoCleanupEnabled,
                                                                      std::int64_t retentionDays,
                                                                      std::optional<std::int64_t> cleanupHour,
                                                                      std::optional<std::int64_t> cleanupMinute);
boost::asio::awaitable<ClearCapturesResponse> clearAllCaptures(APIClient& client);

// These log nothing; an answer that does not decode fails with the decoder's own error.
boost::asio::awaitable<ActivityProcessingProgressResponse> startActivityCaptureProcessing(APIClient& client);
boost::asio::awaitable<ActivityProcessingProgressResponse> getActivityCaptureProcessingProgress(APIClient& client);
// Whether the backend took the request to cancel.
boost::asio::awaitable<bool> cancelActivityCaptureProcessing(APIClient& client);
// Deletes the captures not yet processed, and those that failed.
boost::asio::awaitable<ClearBacklogResponse> clearActivityCaptureBacklog(APIClient& client);
// Hands one captured window image to the backend's processing; the answer is not read.
boost::asio::awaitable<void> processTestCapture(APIClient& client, std::string imagePath, std::string appName,
                                                std::string windowTitle);

} // namespace nuvlo
