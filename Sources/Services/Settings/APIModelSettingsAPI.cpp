#include "Services/Settings/APIModelSettingsAPI.h"

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "Models/ApiKeyRequest.h"
#include "Models/ModelRequest.h"
#include "Models/ProviderRequest.h"
#include "Models/ToggleRequest.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/Settings/BackendAvailability.h"
#include "Support/LogRedactor.h"

namespace nuvlo {

namespace {

struct Lines {
    std::string request;  // written before the request
    const char* response;
    std::string failure;  // followed by the error's description
};

// Logs the request, runs it, and logs its answer or its failure.
boost::asio::awaitable<std::string> logged(APIClient& client, Lines lines, boost::asio::awaitable<std::string> exchange)
{
    const auto& log = client.logger();
    log.debug(lines.request);
    try {
        auto body = co_await std::move(exchange);
        log.debug(lines.response);
        co_return body;
    } catch (const std::exception& error) {
        log.error(lines.failure + LogRedactor::text(error.what()));
        throw;
    }
}

} // namespace

boost::asio::awaitable<std::string> getApiModelSettings(APIClient& client)
{
    requireAvailableBackend(client);
    const std::string path = "/settings/api_models";
    Lines lines{fmt::format("📤 GET request for API model settings: {}", path), "📥 Received API model settings response",
                "❌ Failed to fetch API model settings: "};
    auto exchange = client.get(path);
    co_return co_await logged(client, std::move(lines), std::move(exchange));
}

boost::asio::awaitable<std::string> toggleApiModels(APIClient& client, bool enabled)
{
    requireAvailableBackend(client);
    const std::string path = "/settings/api_models/toggle";
    auto body = json::encodeJSON(ToggleRequest{enabled});
    Lines lines{fmt::format("📤 PUT request to toggle API models: {}, enabled: {}", path, enabled),
                "📥 API models toggle response received", "❌ Failed to toggle API models: "};
    auto exchange = client.put(path, std::move(body));
    co_return co_await logged(client, std::move(lines), std::move(exchange));
}

boost::asio::awaitable<std::string> updateApiProviderSettings(APIClient& client, std::string provider, bool enabled,
                                                              bool useOwnApiKey)
{
    requireAvailableBackend(client);
    const auto path = "/settings/api_models/api_providers/" + URLEncoding::pathSegment(provider);
    auto body = json::encodeJSON(ProviderRequest{enabled, useOwnApiKey});
    Lines lines{fmt::format("📤 PUT request to update API provider: {}, enabled: {}, useOwnApiKey: {}", path, enabled,
                            useOwnApiKey),
                "📥 API provider update response received", "❌ Failed to update API provider: "};
    auto exchange = client.put(path, std::move(body));
    co_return co_await logged(client, std::move(lines), std::move(exchange));
}

boost::asio::awaitable<std::string> updateApiModelSettings(APIClient& client, std::string provider, std::string modelId,
                                                           bool enabled,
                                                           std::optional<std::vector<std::string>> setAsDefaultFor)
{
    requireAvailableBackend(client);
    const auto path =
        "/settings/api_models/" + URLEncoding::pathSegment(provider) + "/" + URLEncoding::modelPath(modelId);
    const auto uses = setAsDefaultFor ? fmt::format("{}", fmt::join(*setAsDefaultFor, ",")) : std::string("none");
    auto body = json::encodeJSON(ModelRequest{enabled, std::move(setAsDefaultFor)});
    Lines lines{fmt::format("📤 PUT request to update API model: {}, enabled: {}, setAsDefaultFor: {}", path, enabled,
                            uses),
                "📥 API model update response received", "❌ Failed to update API model: "};
    auto exchange = client.put(path, std::move(body));
    co_return co_await logged(client, std::move(lines), std::move(exchange));
}

boost::asio::awaitable<std::string> setApiKey(APIClient& client, std::string provider, std::string key)
{
    requireAvailableBackend(client);
    Lines lines{fmt::format("📤 POST request to set API key for {}", provider), "📥 API key set response received",
                "❌ Failed to set API key: "};
    std::optional<ApiKeyRequest> body(ApiKeyRequest{std::move(provider), std::move(key)});
    auto exchange = client.postForData("/settings/api_models/api_keys", std::move(body));
    co_return co_await logged(client, std::move(lines), std::move(exchange));
}

boost::asio::awaitable<std::string> testApiKey(APIClient& client, std::string provider, std::string key)
{
    requireAvailableBackend(client);
    Lines lines{fmt::format("📤 POST request to test API key for {}", provider), "📥 API key test response received",
                "❌ Failed to test API key: "};
    std::optional<ApiKeyTestRequest> body(ApiKeyTestRequest{std::move(provider), std::move(key)});
    auto exchange = client.postForData("/settings/api_models/api_keys/test", std::move(body));
    co_return co_await logged(client, std::move(lines), std::move(exchange));
}

boost::asio::awaitable<void> deleteApiKey(APIClient& client, std::string keyName)
{
    auto path = "/settings/api_models/api_keys/" + URLEncoding::pathSegment(keyName);
    co_await client.delete_(std::move(path));
}

} // namespace nuvlo
