#include "Services/Settings/BrowserAutomationSettingsAPI.h"

#include "Models/BrowserAutomationSettingsGetResponse.h"
#include "Models/BrowserAutomationSettingsUpdateResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/Settings/BackendAvailability.h"

namespace nuvlo {

namespace {

constexpr const char* kPath = "/settings/browser-automation";

} // namespace

boost::asio::awaitable<BrowserAutomationSettings> getBrowserAutomationSettings(APIClient& client)
{
    requireAvailableBackend(client);
    co_return json::decodeJSON<BrowserAutomationSettingsGetResponse>(co_await client.get(kPath)).settings;
}

boost::asio::awaitable<BrowserAutomationSettings> updateBrowserAutomationSettings(APIClient& client,
                                                                                 UpdateBrowserAutomationSettingsRequest request)
{
    requireAvailableBackend(client);
    const auto answer = co_await client.put(kPath, json::encodeJSON(request));
    co_return json::decodeJSON<BrowserAutomationSettingsUpdateResponse>(answer).updatedSettings;
}

boost::asio::awaitable<void> deleteBrowserSensitiveDomainApproval(APIClient& client, std::string domain)
{
    requireAvailableBackend(client);
    co_await client.delete_(std::string(kPath) + "/sensitive-domains/" + URLEncoding::pathSegment(domain));
}

} // namespace nuvlo
