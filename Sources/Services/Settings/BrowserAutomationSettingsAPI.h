// The browser-automation settings: read, change, and forget one domain approved for sensitive
// filling. Each fails with APIError::backendNotAvailable at once while the backend is not available.
#pragma once

#include <string>

#include <boost/asio/awaitable.hpp>

#include "Models/BrowserAutomationSettings.h"
#include "Models/UpdateBrowserAutomationSettingsRequest.h"

namespace nuvlo {

class APIClient;

boost::asio::awaitable<BrowserAutomationSettings> getBrowserAutomationSettings(APIClient& client);
// Sends only the fields the request sets; the answer is the whole settings after the change.
boost::asio::awaitable<BrowserAutomationSettings> updateBrowserAutomationSettings(APIClient& client,
                                                                                 UpdateBrowserAutomationSettingsRequest request);
// The domain travels as one path segment, whatever it holds.
boost::asio::awaitable<void> deleteBrowserSensitiveDomainApproval(APIClient& client, std::string domain);
// Asks the backend to clear its own automation browser's profile; waits up to 120 s, and the
// answer is not read.
boost::asio::awaitable<void> clearAutomationBrowserProfile(APIClient& client);

} // namespace nuvlo
