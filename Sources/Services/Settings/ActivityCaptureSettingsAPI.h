// The activity-capture settings: the whole record, a change of any of its fields, and the two
// partial writes the panes use.
// Each fails with APIError::backendNotAvailable at once while the backend is not available.
#pragma once

#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/ActivityCaptureSettingsData.h"
#include "Models/ActivityCaptureSettingsUpdate.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<ActivityCaptureSettingsData> getActivityCaptureSettings(APIClient& client);
// The list is sent whole, in the caller's order; the answer is the settings after the change.
boost::asio::awaitable<ActivityCaptureSettingsData> updateActivityCaptureExcludedBundleIds(APIClient& client,
                                                                                         std::vector<std::string> bundleIds);
boost::asio::awaitable<ActivityCaptureSettingsData> updateActivityCaptureStartAtStartup(APIClient& client, bool enabled);
// Sends the fields `change` holds, and only those; logs the request and any failure.
boost::asio::awaitable<ActivityCaptureSettingsData> updateActivityCaptureSettings(APIClient& client,
                                                                                ActivityCaptureSettingsUpdate change);

} // namespace nuvlo
