#include "Services/Settings/BrowserAutomationSettingsAPI.h"

#include "Models/BrowserAutomationSettingsGetResponse.h"
#include "Models/BrowserAutomationSettingsUpdateResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/Settings/BackendAvailability.h"

namespace nuvlo {

namespace {

constexpr const char* kBrowserAutomationPath = "/settings/browser-automation";

} // namespace

boost::asio::awaitable<BrowserAutomationSettings> getBrowserAutomationSettings(APIClient& client)
{
    requireAvailableBackend(client);
    co_return json::decodeJSON<BrowserAutomationSettingsGetResponse>(co_await client.get(kBrowserAutomationPath)).settings;
}

boost::asio::awaitable<BrowserAutomationSettings> updateBrowserAutomationSettings(APIClient& client,
                                                                                 UpdateBrowserAutomationSettingsRequest request)
{
    requireAvailableBackend(client);
    auto body = json::encodeJSON(request);
    const auto answer = co_await client.put(kBrowserAutomationPath, std::move(body));
    co_return json::decodeJSON<BrowserAutomationSettingsUpdateResponse>(answer).updatedSettings;
}

boost::asio::awaitable<void> deleteBrowserSensitiveDomainApproval(APIClient& client, std::string domain)
{
    requireAvailableBackend(client);
    auto path = std::string(kBrowserAutomationPath) + "/sensitive-domains/" + URLEncoding::pathSegment(domain);
    co_await client.delete_(std::move(path));
}

boost::asio::awaitable<void> clearAutomationBrowserProfile(APIClient& client)
{
    requireAvailableBackend(client);
    // Appended rather than joined with `+`: g++ 12 warns falsely of an over-read on the joined form.
    std::string path(kBrowserAutomationPath);
    path += "/automation-browser-profile/clear";
    auto clearing = client.post(std::move(path), std::string(), 120, false);
    co_await std::move(clearing);
}

} // namespace nuvlo
