#include "Services/APIClient/APIClient.h"

#include <algorithm>
#include <mutex>

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/json/parse.hpp>
#include <boost/url/parse.hpp>
#include <fmt/format.h>

#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/Network/HttpSession.h"
#include "Platform/Network/NetworkError.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/BlockingLatch.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/PortFile.h"
#include "Services/APIClient/TextChecks.h"
#include "Services/Logging/DevLogger.h"
#include "Services/Security/BackendAuthorization.h"
#include "Services/Security/BackendCredentialStore.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {

std::atomic<bool> shuttingDown{false};

net::HttpRequest makeRequest(std::string method, std::string url, runtime::Duration timeout)
{
    net::HttpRequest request;
    request.method = std::move(method);
    request.url = std::move(url);
    request.timeout = timeout;
    return request;
}

net::HttpRequest jsonRequest(std::string method, std::string url, std::string body, runtime::Duration timeout)
{
    auto request = makeRequest(std::move(method), std::move(url), timeout);
    request.headers.set("Content-Type", "application/json");
    request.body = std::move(body);
    return request;
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

std::string withoutSurroundingSlashes(std::string text)
{
    text.erase(0, text.find_first_not_of('/'));
    text.erase(text.find_last_not_of('/') + 1);
    return text;
}

} // namespace

APIClient::APIClient(Configuration configuration, bool performsInitialHealthCheck)
    : config_(std::move(configuration))
    , state_(std::make_shared<LinkState>())
    , logger_(config_.systemLog, config_.bundleIdentifier.value_or("com.nuvlo.client"), "APIClient")
{
    state_->credentials = config_.credentials;
    fixedBackendURL_ = config_.validationBackendURL ? config_.validationBackendURL : backendURLOverride(config_.arguments);
    if (fixedBackendURL_) {
        const auto url = boost::urls::parse_uri(*fixedBackendURL_);
        if (url && url->has_port() && !url->port().empty())
            fixedBackendPort_ = std::int64_t(url->port_number());
    }
    state_->currentPort = fixedBackendPort_ ? *fixedBackendPort_ : readPortFromFile().value_or(defaultPort);
    // The only place that adds the host token: every hop of every request asks again.
    session_ = std::make_unique<net::HttpSession>([state = state_](net::HttpRequest& hop) {
        BackendAuthorization::authorize(hop, state->currentPort.load(), *state->credentials);
    });
    if (performsInitialHealthCheck)
        boost::asio::co_spawn(runtime::Runtime::current().backgroundExecutor(), updatePortAndCheckStatus(),
                              boost::asio::detached);
}

APIClient::~APIClient() = default;

APIClient& APIClient::shared()
{
    // Never released: tasks of the process may still use it while static objects go.
    static APIClient* const client = new APIClient(processConfiguration(), true);
    return *client;
}

APIClient::Configuration APIClient::processConfiguration()
{
    auto& environment = platform::environment();
    const auto& process = *environment.processInfo;
    const auto* manifest = NuvloRuntimeProfile::current().manifest();
    return {.arguments = process.arguments(),
            .validationBackendURL = manifest ? std::optional(std::string(manifest->backendURL.buffer())) : std::nullopt,
            .currentDirectory = process.currentDirectory(),
            .home = process.homeDirectory(),
            .applicationSupportDirectory = userApplicationSupportDirectory(process.homeDirectory()),
            .bundleIdentifier = environment.mainBundle->bundleIdentifier(),
            .userID = process.userID(),
            .fileSystem = environment.fileSystem,
            .credentials = BackendCredentialStore::shared(),
            .systemLog = environment.systemLog,
            .alerts = environment.alerts};
}

bool APIClient::isBackendShuttingDown() { return shuttingDown.load(); }

void APIClient::setBackendShuttingDown() { shuttingDown.store(true); }

std::optional<std::string> APIClient::backendURLOverride(const std::vector<std::string>& arguments)
{
    const auto option = std::find(arguments.begin(), arguments.end(), "--backend-url");
    if (option == arguments.end() || option + 1 == arguments.end())
        return std::nullopt;
    const auto parsed = boost::urls::parse_uri(*(option + 1));
    if (!parsed)
        return std::nullopt;
    const auto& url = *parsed;
    const std::string host = boost::algorithm::to_lower_copy(url.host());
    const bool accepted = url.scheme() == "http" && (host == "localhost" || host == "127.0.0.1") && url.has_port() &&
                          !url.port().empty() && !url.has_userinfo() && (url.path().empty() || url.path() == "/");
    return accepted ? std::optional(*(option + 1)) : std::nullopt;
}

std::string APIClient::baseURL() const
{
    if (fixedBackendURL_)
        return withoutSurroundingSlashes(*fixedBackendURL_);
    return fmt::format("http://localhost:{}", currentPort());
}

std::optional<std::int64_t> APIClient::readPortFromFile() const
{
    const auto supportFolder = config_.applicationSupportDirectory
                                   ? std::optional(*config_.applicationSupportDirectory /
                                                   config_.bundleIdentifier.value_or("com.halvorne.nuvlo"))
                                   : std::nullopt;
    for (const auto& candidate : PortFile::candidates(config_.currentDirectory, supportFolder, config_.home)) {
        const auto file = config_.fileSystem->readFileWithStatus(candidate);
        if (!file)
            continue;
        if (const auto port = PortFile::trustedPort(file.value(), config_.userID))
            return port;
    }
    return std::nullopt;
}

boost::asio::awaitable<net::HttpResponse> APIClient::send(net::HttpRequest request)
{
    co_return co_await session_->send(std::move(request));
}

boost::asio::awaitable<net::HttpResponse> APIClient::exchange(net::HttpRequest request, SendingFailure failure)
{
    try {
        co_return co_await send(std::move(request));
    } catch (const net::NetworkError& error) {
        // An answer that is not HTTP; a failure to send stays the platform's or is worded for the user.
        if (error.kind() == net::NetworkFailure::badResponse)
            throw APIError::invalidResponse();
        if (failure == SendingFailure::passOn)
            throw;
        throw APIError::connectionFailed(std::current_exception());
    }
}

boost::asio::awaitable<void> APIClient::updatePortAndCheckStatus()
{
    if (!fixedBackendURL_) {
        if (const auto port = readPortFromFile())
            state_->currentPort = *port;
    }
    try {
        const auto answer = co_await send(makeRequest("GET", baseURL() + "/health", 5s));
        available_ = isSuccess(answer.status);
    } catch (const net::NetworkError& error) {
        if (error.kind() == net::NetworkFailure::refused || error.kind() == net::NetworkFailure::unreachable)
            available_ = false;
    } catch (const std::exception&) {
        // Anything else leaves the last finding as it was.
    }
}

boost::asio::awaitable<bool> APIClient::probeHealth(runtime::Duration timeout)
{
    try {
        co_return (co_await send(makeRequest("GET", baseURL() + "/health", timeout))).status == 200;
    } catch (const std::exception&) {
        co_return false;
    }
}

boost::asio::awaitable<bool> APIClient::isBackendHealthy(std::int64_t port)
{
    try {
        co_return (co_await send(makeRequest("GET", fmt::format("http://127.0.0.1:{}/health", port), 1s))).status == 200;
    } catch (const std::exception&) {
        co_return false;
    }
}

boost::asio::awaitable<StartupStatusResponse> APIClient::fetchStartupStatus()
{
    if (!isBackendAvailable()) {
        DevLogger::shared().warning("Attempted to fetch startup status, but backend is not available.", "APIClient");
        throw APIError::backendNotAvailable();
    }
    constexpr std::string_view endpoint = "/api/v1/startup/status";
    std::string answer;
    try {
        answer = co_await get(std::string(endpoint));
    } catch (const APIError& error) {
        DevLogger::shared().error(fmt::format("Request to {} failed: {}", endpoint, error.what()), "APIClient");
        throw;
    }
    try {
        co_return json::decodeJSON<StartupStatusResponse>(answer);
    } catch (const std::exception& error) {
        DevLogger::shared().error(fmt::format("Decoding the answer of {} failed: {}", endpoint, error.what()), "APIClient");
        throw APIError::decodingFailed(error.what());
    }
}

boost::asio::awaitable<void> APIClient::waitForAvailability()
{
    if (isBackendAvailable())
        co_return;
    auto& clock = runtime::Runtime::current().clock();
    const auto deadline = clock.now() + 5s;
    auto pause = 100ms;
    while (clock.now() < deadline) {
        co_await updatePortAndCheckStatus();
        if (isBackendAvailable())
            co_return;
        co_await runtime::sleepFor(pause); // a cancelled pause counts as done
        pause = std::min(pause + 100ms, std::chrono::milliseconds(500));
    }
    if (!isBackendAvailable())
        throw APIError::backendNotAvailable();
}

std::string APIClient::requestURL(const std::string& path) const
{
    std::string url = baseURL() + path;
    if (!boost::urls::parse_uri(url))
        throw APIError::invalidURL();
    return url;
}

boost::asio::awaitable<std::string> APIClient::get(std::string path, bool /*quiet*/)
{
    co_await waitForAvailability();
    auto request = makeRequest("GET", requestURL(path), 30s);
    auto answer = co_await exchange(std::move(request), SendingFailure::asConnectionFailed);
    if (!isSuccess(answer.status))
        throw APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

boost::asio::awaitable<std::string> APIClient::post(std::string path, std::string body, double timeoutSeconds,
                                                    bool surfaceServerDetail)
{
    co_await waitForAvailability();
    auto request = jsonRequest("POST", requestURL(path), std::move(body),
                               std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(timeoutSeconds)));
    auto answer = co_await exchange(std::move(request), SendingFailure::passOn);
    if (answer.status >= 400)
        throw surfaceServerDetail ? APIError::serverFailure(answer.status, answer.body) : APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

boost::asio::awaitable<std::string> APIClient::put(std::string path, std::string data)
{
    co_await waitForAvailability();
    auto request = jsonRequest("PUT", requestURL(path), std::move(data), 60s);
    auto answer = co_await exchange(std::move(request), SendingFailure::asConnectionFailed);
    if (!isSuccess(answer.status))
        throw APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

boost::asio::awaitable<std::string> APIClient::patch(std::string path, std::string body)
{
    co_await waitForAvailability();
    auto request = jsonRequest("PATCH", requestURL(path), std::move(body), 60s);
    auto answer = co_await exchange(std::move(request), SendingFailure::passOn);
    if (!isSuccess(answer.status))
        throw APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

boost::asio::awaitable<OperationResponse> APIClient::delete_(std::string path)
{
    co_await waitForAvailability();
    auto request = makeRequest("DELETE", requestURL(path), 60s);
    logger_.debug("📤 DELETE request to " + path);
    auto answer = co_await exchange(std::move(request), SendingFailure::passOn);
    logger_.debug(fmt::format("📥 DELETE response from {}: {}", path, utf8OrPlaceholder(answer.body, "unable to decode")));
    logger_.debug(fmt::format("📊 DELETE Status code: {}", answer.status));
    if (answer.status >= 400) {
        logger_.error(fmt::format("❌ Server error ({}): {}", answer.status, utf8OrPlaceholder(answer.body, "Unknown error")));
        throw APIError::serverError(answer.status);
    }
    co_return OperationResponse{"delete", "success", std::nullopt};
}

std::string APIClient::getSync(const std::string& path)
{
    struct Outcome {
        std::mutex mutex;
        std::optional<std::string> body;
        std::exception_ptr failure;
        runtime::BlockingLatch done;
    };
    auto outcome = std::make_shared<Outcome>();
    auto request = makeRequest("GET", requestURL(path), 5s);
    auto& runtime = runtime::Runtime::current();
    // The exchange runs on the network thread, so the blocked caller cannot hold it up.
    boost::asio::co_spawn(
        runtime.networkExecutor(),
        [](net::HttpSession& session, net::HttpRequest request, std::shared_ptr<Outcome> outcome) -> boost::asio::awaitable<void> {
            std::optional<std::string> body;
            std::exception_ptr failure;
            try {
                auto answer = co_await session.send(std::move(request));
                if (isSuccess(answer.status))
                    body = std::move(answer.body);
                else
                    failure = std::make_exception_ptr(APIError::serverError(answer.status));
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard lock(outcome->mutex);
            outcome->body = std::move(body);
            outcome->failure = failure;
            outcome->done.open();
        }(*session_, std::move(request), outcome),
        boost::asio::detached);
    outcome->done.waitFor(runtime.clock(), 5s);
    std::lock_guard lock(outcome->mutex);
    if (!outcome->done.isOpen())
        throw APIError::invalidResponse(); // a later completion finds nobody waiting
    if (outcome->failure)
        std::rethrow_exception(outcome->failure);
    return *outcome->body;
}

boost::asio::awaitable<std::string> APIClient::postConfirmingExecutionApprovalRisk(
    std::string path, std::string body, ExecutionApprovalRiskConfirmation::Confirm confirm)
{
    auto request = jsonRequest("POST", requestURL(path), std::move(body), 120s);
    net::HttpResponse answer;
    try {
        answer = co_await ExecutionApprovalRiskConfirmation::send(std::move(request), *session_, std::move(confirm),
                                                                  config_.alerts);
    } catch (const net::NetworkError& error) {
        if (error.kind() == net::NetworkFailure::badResponse)
            throw APIError::invalidResponse();
        throw;
    }
    if (answer.status >= 400)
        throw APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

boost::asio::awaitable<OperationResponse> APIClient::postEncoded(std::string path, std::optional<std::string> body)
{
    co_await waitForAvailability();
    auto request = makeRequest("POST", requestURL(path), 60s);
    if (body) {
        request.headers.set("Content-Type", "application/json");
        logger_.debug(fmt::format("📤 POST request to {} with body: {}", path, utf8OrPlaceholder(*body, "unable to decode")));
        request.body = std::move(*body);
    }
    auto answer = co_await exchange(std::move(request), SendingFailure::passOn);
    logger_.debug(fmt::format("📥 POST response from {}: {}", path, utf8OrPlaceholder(answer.body, "unable to decode")));
    logger_.debug(fmt::format("📊 POST Status code: {}", answer.status));
    if (answer.status >= 400) {
        logger_.error(fmt::format("❌ Server error ({}): {}", answer.status, utf8OrPlaceholder(answer.body, "Unknown error")));
        throw APIError::serverFailure(answer.status, answer.body);
    }
    OperationResponse result{"post", "success", std::nullopt};
    if (answer.body.empty())
        co_return result;
    boost::system::error_code ec;
    const auto parsed = boost::json::parse(answer.body, ec);
    if (ec || !(parsed.is_object() || parsed.is_array())) {
        logger_.debug("Could not parse response as JSON, returning success with raw data");
        if (const auto text = utf8OrPlaceholder(answer.body, ""); !text.empty())
            result.details = text;
        co_return result;
    }
    if (const auto* object = parsed.if_object()) {
        const auto text = [&](std::string_view key) -> std::optional<std::string> {
            const auto* value = object->if_contains(key);
            return value && value->is_string() ? std::optional(std::string(value->get_string())) : std::nullopt;
        };
        result.status = text("status").value_or("success");
        result.details = text("task_id") ? text("task_id") : text("details");
    }
    co_return result;
}

boost::asio::awaitable<std::string> APIClient::postEncodedForData(std::string path, std::optional<std::string> body)
{
    co_await waitForAvailability();
    auto request = makeRequest("POST", requestURL(path), 180s);
    if (body) {
        request.headers.set("Content-Type", "application/json");
        request.body = std::move(*body);
    }
    auto answer = co_await exchange(std::move(request), SendingFailure::passOn);
    if (answer.status >= 400)
        throw APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

} // namespace nuvlo
