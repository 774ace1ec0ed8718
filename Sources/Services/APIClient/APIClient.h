// The one HTTP client of the local backend: its address (fixed, or from the backend's port file),
// the health probe behind `isBackendAvailable`, the one request entry and the verbs on it. Every
// request goes through one session whose request hook adds the host token, and only towards a
// port the client has reason to trust.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Platform/JSON/Coding.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/SystemLog.h"
#include "Services/APIClient/APIError.h"
#include "Services/APIClient/APIRecords.h"
#include "Services/APIClient/APIRequest.h"
#include "Services/Security/ExecutionApprovalRiskConfirmation.h"
#include "Services/Security/RefusedFileLog.h"

namespace nuvlo::net {
class HttpSession;
struct HttpResponse;
struct HttpLineStream;
struct WebSocketOptions;
} // namespace nuvlo::net
namespace nuvlo::platform {
class AlertFactory;
class FileSystem;
} // namespace nuvlo::platform

namespace nuvlo {

class BackendCredentialStore;
struct SettingsCaches;

class APIClient {
public:
    static constexpr std::int64_t defaultPort = 8000;

    struct Configuration {
        // The process's arguments, the program path first.
        std::vector<std::string> arguments;
        // A validation session's backend address; it wins over --backend-url.
        std::optional<std::string> validationBackendURL;
        std::filesystem::path currentDirectory;
        std::filesystem::path home;
        // The user's Application Support folder; none when the platform lists none.
        std::optional<std::filesystem::path> applicationSupportDirectory;
        std::optional<std::string> bundleIdentifier;
        std::uint32_t userID = 0;
        std::shared_ptr<platform::FileSystem> fileSystem;
        std::shared_ptr<BackendCredentialStore> credentials;
        std::shared_ptr<platform::SystemLog> systemLog;
        // For the risk confirmation when the caller gives no confirmation function.
        std::shared_ptr<platform::AlertFactory> alerts;
        // Assumed while no port file names one; it never gets the host token.
        std::int64_t defaultPort = APIClient::defaultPort;
    };

    APIClient(Configuration configuration, bool performsInitialHealthCheck);
    // Its requests still in flight fail as cancelled.
    ~APIClient();
    APIClient(const APIClient&) = delete;
    APIClient& operator=(const APIClient&) = delete;

    // The process's client, made on first use from the installed platform, the run profile and the
    // process's arguments (--backend-url); it probes /health once at once. Never released.
    static APIClient& shared();
    // What the process's client is made from.
    static Configuration processConfiguration();
    // The application's own support folder (which holds a port file), none when the platform lists
    // no Application Support folder; and every place a port file is looked for, in order.
    std::optional<std::filesystem::path> supportFolder() const;
    std::vector<std::filesystem::path> portFileLocations() const;

    // Set once the application begins to shut the backend down; reset only as the runtime it was
    // set in ends, so a later runtime (a test's) starts unmarked.
    static bool isBackendShuttingDown();
    static void setBackendShuttingDown();

    // The first "--backend-url" value, when it is a loopback backend address (isLoopbackBackendURL).
    static std::optional<std::string> backendURLOverride(const std::vector<std::string>& arguments);

    std::string baseURL() const;
    std::int64_t currentPort() const { return state_->port().number; }
    bool isBackendAvailable() const { return state_->isAvailable(); }
    BackendCredentialStore& credentials() { return *config_.credentials; }
    // The file system the client reads its files through, and operations read theirs.
    platform::FileSystem& fileSystem() const { return *config_.fileSystem; }
    // The "APIClient" category of the system log; operations on the client write there.
    const platform::SystemLogger& logger() const { return logger_; }
    // The settings records kept for synchronous readers.
    SettingsCaches& settingsCaches() { return *settingsCaches_; }

    // The port the host token may go to: the current port when it came from a checked port file,
    // the fixed backend address or the readiness wait; none while the default port is only assumed.
    // The WebSocket connections and the page credential reply go by the same rule.
    std::optional<std::int64_t> trustedBackendPort() const { return state_->port().trusted(); }
    // A WebSocket's opening request: with the host token only for the backend at its trusted port.
    net::HttpRequest authorizedRequest(std::string_view url);
    // That request's fields and time-out as a WebSocket's options.
    net::WebSocketOptions authorizedWebSocketOptions(std::string_view url);
    // The port the readiness wait read from the port file it checked. Without a fixed address it
    // becomes the current, trusted port, so the new backend's own health checks carry the token.
    void useReadinessPort(std::int64_t port);

    // Looks at the port file again (without a fixed address) and probes /health. Never fails.
    boost::asio::awaitable<void> updatePortAndCheckStatus();
    // One GET of /health with `timeout`; true for status 200 only. Never fails.
    boost::asio::awaitable<bool> probeHealth(runtime::Duration timeout);
    // /health of the backend at `port` on 127.0.0.1 with a 1 s time-out, through the same session.
    boost::asio::awaitable<bool> isBackendHealthy(std::int64_t port);
    boost::asio::awaitable<StartupStatusResponse> fetchStartupStatus();

    // The one entry for a request of any method: the wait for availability (when asked), the URL
    // check (APIError::invalidURL before anything is sent), the request hook, the logging the
    // request asks for. Any HTTP status is an answer; an answer that is not HTTP fails with
    // APIError::invalidResponse; a failure to send is the platform's NetworkError, unchanged.
    boost::asio::awaitable<APIResponse> send(APIRequest request);
    // The same, through the risk confirmation: a 428 demand is asked through `confirm` (or an
    // alert) and the request sent once more, confirmed.
    // The same entry for an answer read line by line while it arrives (no logging); terminating
    // the stream drops the connection.
    boost::asio::awaitable<net::HttpLineStream> streamLines(APIRequest request);
    boost::asio::awaitable<APIResponse> sendConfirmingRisk(APIRequest request,
                                                           ExecutionApprovalRiskConfirmation::Confirm confirm);

    // The request verbs: a path beginning with "/", raw bytes in and out.
    boost::asio::awaitable<std::string> get(std::string path, bool quiet = false);
    boost::asio::awaitable<std::string> post(std::string path, std::string body, double timeoutSeconds,
                                             bool surfaceServerDetail);
    boost::asio::awaitable<std::string> put(std::string path, std::string data);
    boost::asio::awaitable<std::string> patch(std::string path, std::string body);
    boost::asio::awaitable<OperationResponse> delete_(std::string path);
    // Blocks the calling thread at most 5 s (on the runtime's clock); the request runs on the network thread.
    std::string getSync(const std::string& path);
    boost::asio::awaitable<std::string> postConfirmingExecutionApprovalRisk(std::string path, std::string body,
                                                                            ExecutionApprovalRiskConfirmation::Confirm confirm);

    // Typed requests: the record encoded with `keys`, the answer decoded into Response.
    template <class Response, class Request>
    boost::asio::awaitable<Response> post(std::string path, Request body, json::KeyEncodingStrategy keys,
                                          json::KeyDecodingStrategy answerKeys);
    template <class Response, class Request>
    boost::asio::awaitable<Response> put(std::string path, Request body, json::KeyEncodingStrategy keys,
                                         json::KeyDecodingStrategy answerKeys);
    template <class Response>
    boost::asio::awaitable<Response> get(std::string path, json::KeyDecodingStrategy answerKeys, bool quiet);

    // A record (snake_case keys) or nothing, posted; the answer as an OperationResponse or as bytes.
    template <class Request>
    boost::asio::awaitable<OperationResponse> post(std::string path, std::optional<Request> body);
    template <class Request>
    boost::asio::awaitable<std::string> postForData(std::string path, std::optional<Request> body);

    boost::asio::awaitable<OperationResponse> postEncoded(std::string path, std::optional<std::string> body);
    boost::asio::awaitable<std::string> postEncodedForData(std::string path, std::optional<std::string> body);

private:
    struct Port {
        std::int64_t number = defaultPort;
        bool isTrusted = false;
        std::optional<std::int64_t> trusted() const { return isTrusted ? std::optional(number) : std::nullopt; }
    };
    // Shared with the request hook, which runs on the network thread.
    struct LinkState {
        Port port() const;
        void setPort(Port port);
        bool isAvailable() const;
        // The health answer of the backend at `port`: it counts only while that port is still the
        // current one, so a superseded port's late answer changes nothing.
        void recordHealth(std::int64_t port, bool available);
        std::shared_ptr<BackendCredentialStore> credentials;

    private:
        mutable std::mutex mutex_;
        Port port_;
        bool available_ = false;
    };

    std::optional<std::int64_t> readPortFromFile();
    std::string baseURL(std::int64_t port) const;
    boost::asio::awaitable<void> waitForAvailability();
    std::string requestURL(const std::string& path) const;
    // For the probes, which name their own address: the session, a non-HTTP answer as invalidResponse.
    boost::asio::awaitable<net::HttpResponse> exchange(net::HttpRequest request);
    // A failure to send worded for the user (connectionFailed); the client's own errors pass.
    boost::asio::awaitable<APIResponse> sendWordingFailures(APIRequest request);
    void logRequest(const APIRequest& request) const;
    void logAnswer(const APIRequest& request, const APIResponse& answer) const;

    template <class Response>
    static Response decodeAnswer(const std::string& answer, json::KeyDecodingStrategy keys);

    Configuration config_;
    std::optional<std::string> fixedBackendURL_;
    std::optional<std::int64_t> fixedBackendPort_;
    std::shared_ptr<LinkState> state_;
    platform::SystemLogger logger_;
    RefusedFileLog refusedFiles_;
    std::unique_ptr<net::HttpSession> session_;
    std::unique_ptr<SettingsCaches> settingsCaches_;
    // Set as the client goes; a request of it that resumes afterwards ends as cancelled there
    // instead of reaching the client (its exchanges in flight are cancelled with the session).
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
};

template <class Response>
Response APIClient::decodeAnswer(const std::string& answer, json::KeyDecodingStrategy keys)
{
    try {
        return json::decodeJSON<Response>(answer, keys);
    } catch (const json::DecodingError& error) {
        throw APIError::decodingFailed(error.what());
    }
}

template <class Response, class Request>
boost::asio::awaitable<Response> APIClient::post(std::string path, Request body, json::KeyEncodingStrategy keys,
                                                 json::KeyDecodingStrategy answerKeys)
{
    std::string bytes = json::encodeJSON(body, keys);
    co_return decodeAnswer<Response>(co_await post(std::move(path), std::move(bytes), 120.0, false), answerKeys);
}

template <class Response, class Request>
boost::asio::awaitable<Response> APIClient::put(std::string path, Request body, json::KeyEncodingStrategy keys,
                                                json::KeyDecodingStrategy answerKeys)
{
    std::string bytes = json::encodeJSON(body, keys);
    co_return decodeAnswer<Response>(co_await put(std::move(path), std::move(bytes)), answerKeys);
}

template <class Response>
boost::asio::awaitable<Response> APIClient::get(std::string path, json::KeyDecodingStrategy answerKeys, bool quiet)
{
    co_return decodeAnswer<Response>(co_await get(std::move(path), quiet), answerKeys);
}

template <class Request>
boost::asio::awaitable<OperationResponse> APIClient::post(std::string path, std::optional<Request> body)
{
    std::optional<std::string> bytes;
    if (body)
        bytes = json::encodeJSON(*body, json::KeyEncodingStrategy::convertToSnakeCase);
    co_return co_await postEncoded(std::move(path), std::move(bytes));
}

template <class Request>
boost::asio::awaitable<std::string> APIClient::postForData(std::string path, std::optional<Request> body)
{
    std::optional<std::string> bytes;
    if (body)
        bytes = json::encodeJSON(*body, json::KeyEncodingStrategy::convertToSnakeCase);
    co_return co_await postEncodedForData(std::move(path), std::move(bytes));
}

} // namespace nuvlo
