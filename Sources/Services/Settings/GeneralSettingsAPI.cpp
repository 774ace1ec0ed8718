#include "Services/Settings/GeneralSettingsAPI.h"

#include <chrono>

#include <fmt/format.h>

#include "Models/GeneralSettingsUpdateResponse.h"
#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Services/APIClient/APIClient.h"
#include "Support/LogRedactor.h"

namespace nuvlo {

namespace {

constexpr const char* generalSettingsPath = "/settings/general";

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// The type a decoding failure expected, as its description names it ("Expected an integer but …").
std::string expectedType(const std::string& description)
{
    constexpr std::string_view lead = "Expected ";
    const auto end = description.find(" but ");
    if (description.rfind(lead, 0) != 0 || end == std::string::npos)
        return description;
    return description.substr(lead.size(), end - lead.size());
}

std::string pathText(const json::CodingPath& path) { return path.empty() ? "[]" : path.toString(); }

// The path without its last component, which names the missing key.
std::pair<std::string, std::string> missingKeyAndPath(const json::CodingPath& path)
{
    const auto& components = path.components();
    if (components.empty())
        return {"", "[]"};
    json::CodingPath parent;
    for (auto component = components.rbegin() + 1; component != components.rend(); ++component) {
        if (const auto* key = std::get_if<std::string>(&*component))
            parent.prependKey(*key);
        else
            parent.prependIndex(std::get<std::size_t>(*component));
    }
    const auto& last = components.back();
    const auto* key = std::get_if<std::string>(&last);
    return {key ? *key : std::to_string(std::get<std::size_t>(last)), pathText(parent)};
}

std::string readFailure(const json::DecodingError& error)
{
    const auto& description = error.description();
    switch (error.kind()) {
    case json::DecodingError::Kind::typeMismatch:
        return fmt::format("❌ Get General Settings: Type '{}' mismatch: {}, codingPath: {}", expectedType(description),
                           description, pathText(error.path()));
    case json::DecodingError::Kind::valueNotFound:
        return fmt::format("❌ Get General Settings: Value '{}' not found: {}, codingPath: {}", expectedType(description),
                           description, pathText(error.path()));
    case json::DecodingError::Kind::keyNotFound: {
        const auto [key, parent] = missingKeyAndPath(error.path());
        return fmt::format("❌ Get General Settings: Key '{}' not found: {}, codingPath: {}", key, description, parent);
    }
    case json::DecodingError::Kind::dataCorrupted:
        break;
    }
    return fmt::format("❌ Get General Settings: Data corrupted: {}", error.what());
}

APIRequest immediate(APIRequest request)
{
    request.waitsForBackend = false;
    return request;
}

} // namespace

boost::asio::awaitable<std::optional<GeneralSettings>> getGeneralSettings(APIClient& client)
{
    const auto& log = client.logger();
    APIRequest request;
    request.path = generalSettingsPath;
    request.waitsForBackend = false;
    try {
        const auto answer = co_await client.send(std::move(request));
        if (!isSuccess(answer.status)) {
            log.error(fmt::format("❌ Get General Settings: Invalid response or status code {}.", answer.status));
            co_return std::nullopt;
        }
        co_return json::decodeJSON<GeneralSettingsResponse>(answer.body).settings;
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::invalidURL)
            log.error("❌ Invalid URL for getGeneralSettings");
        else if (error.kind() == APIError::Kind::invalidResponse)
            log.error("❌ Get General Settings: Invalid response or status code -1.");
        else
            log.error(fmt::format("❌ Get General Settings: An unexpected error occurred: {}", LogRedactor::text(error.what())));
    } catch (const json::DecodingError& error) {
        log.error(readFailure(error));
    } catch (const std::exception& error) {
        log.error(fmt::format("❌ Get General Settings: An unexpected error occurred: {}", LogRedactor::text(error.what())));
    }
    co_return std::nullopt;
}

boost::asio::awaitable<std::optional<GeneralSettings>> updateGeneralSettings(APIClient& client,
                                                                             GeneralSettingsUpdate settingsUpdate)
{
    using namespace std::chrono_literals;
    const auto& log = client.logger();
    std::string body;
    try {
        body = json::encodeJSON(settingsUpdate);
    } catch (const std::exception& error) {
        log.error(fmt::format("❌ Update General Settings: Failed to encode settings: {}", LogRedactor::text(error.what())));
        co_return std::nullopt;
    }
    auto request = immediate(APIRequest::json("PUT", generalSettingsPath, std::move(body), 60s));
    try {
        const auto answer = co_await client.send(std::move(request));
        if (!isSuccess(answer.status)) {
            log.error(fmt::format("❌ Update General Settings: Invalid response or status code {}.", answer.status));
            co_return std::nullopt;
        }
        co_return json::decodeJSON<GeneralSettingsUpdateResponse>(answer.body).updatedSettings;
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::invalidURL)
            log.error("❌ Invalid URL for updateGeneralSettings");
        else if (error.kind() == APIError::Kind::invalidResponse)
            log.error("❌ Update General Settings: Invalid response or status code -1.");
        else
            log.error(fmt::format("❌ Update General Settings: Failed to decode response or other error: {}", LogRedactor::text(error.what())));
    } catch (const std::exception& error) {
        log.error(fmt::format("❌ Update General Settings: Failed to decode response or other error: {}", LogRedactor::text(error.what())));
    }
    co_return std::nullopt;
}

} // namespace nuvlo
