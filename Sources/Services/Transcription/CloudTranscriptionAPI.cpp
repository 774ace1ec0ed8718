#include "Services/Transcription/CloudTranscriptionAPI.h"

#include <algorithm>
#include <array>

#include "Platform/JSON/JSONWriter.h"
#include "Services/APIClient/APIClient.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {

bool isSegmentCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

// The pane's methods only, and a path that stays beneath the cloud-transcription resource.
bool isCloudTranscriptionAddress(std::string_view method, std::string_view path)
{
    static constexpr std::array<std::string_view, 4> methods = {"GET", "PUT", "POST", "DELETE"};
    if (std::find(methods.begin(), methods.end(), method) == methods.end())
        return false;
    while (!path.empty()) {
        if (path.front() != '/')
            return false;
        path.remove_prefix(1);
        const auto segment = path.substr(0, path.find('/'));
        if (segment.empty() || !std::all_of(segment.begin(), segment.end(), isSegmentCharacter))
            return false;
        path.remove_prefix(segment.size());
    }
    return true;
}

} // namespace

boost::asio::awaitable<CloudTranscriptionOutcome> sendCloudTranscriptionRequest(APIClient& client, std::string method,
                                                                                std::string path,
                                                                                std::optional<boost::json::object> body)
{
    if (!client.isBackendAvailable()) {
        co_await client.updatePortAndCheckStatus();
        if (!client.isBackendAvailable())
            co_return CloudTranscriptionOutcome::failure("Nuvlo is not running yet. Try again in a moment.");
    }
    const auto invalidAddress = CloudTranscriptionOutcome::failure("The cloud transcription address is not valid.");
    if (!isCloudTranscriptionAddress(method, path))
        co_return invalidAddress;
    APIRequest request;
    request.method = std::move(method);
    request.path = "/meetings/cloud-transcription" + path;
    request.timeout = 30s;
    request.waitsForBackend = false;
    if (body) {
        try {
            request.body = json::write(*body);
        } catch (const std::exception&) {
            co_return CloudTranscriptionOutcome::failure("The request could not be prepared.");
        }
        request.headers.set("Content-Type", "application/json");
    }
    APIResponse answer;
    try {
        answer = co_await client.send(std::move(request));
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::invalidURL)
            co_return invalidAddress;
        co_return CloudTranscriptionOutcome::failure("Nuvlo returned a response that could not be read.");
    } catch (const std::exception& error) {
        co_return CloudTranscriptionOutcome::failure(std::string("Could not reach Nuvlo: ") + error.what());
    }
    co_return CloudTranscriptionOutcome::decode(answer.status, answer.body);
}

} // namespace nuvlo
