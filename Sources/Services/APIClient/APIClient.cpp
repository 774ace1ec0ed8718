#include "Services/APIClient/APIClient.h"

#include <algorithm>
#include <mutex>

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/url/parse.hpp>
#include <fmt/format.h>

#include "Platform/Bundle.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Network/HttpSession.h"
#include "Platform/Network/NetworkError.h"
#include "Platform/Network/WebSocketTask.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/BlockingLatch.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/PortFile.h"
#include "Services/Security/BackendAuthorization.h"
#include "Services/Security/BackendCredentialStore.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/LogRedactor.h"
#include "Support/Logging/DevLogger.h"
#include "Support/LoopbackURL.h"
#include "Support/RunProfileValues.h"
#include "Support/TextChecks.h"
#include "Support/UserFolders.h"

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

APIRequest bareRequest(std::string method, std::string path, runtime::Duration timeout)
{
    APIRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    request.timeout = timeout;
    return request;
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

std::string withoutSurroundingSlashes(const std::string& text)
{
    return boost::algorithm::trim_copy_if(text, boost::algorithm::is_any_of("/"));
}

// After a suspension: the client may have gone meanwhile.
void stopIfGone(const std::shared_ptr<std::atomic<bool>>& gone)
{
    if (gone->load())
        throw net::makeNetworkError(net::NetworkFailure::cancelled);
}

} // namespace

APIRequest APIRequest::json(std::string method, std::string path, std::string body, runtime::Duration timeout)
{
    APIRequest request = bareRequest(std::move(method), std::move(path), timeout);
    request.headers.set("Content-Type", "application/json");
    request.body = std::move(body);
    return request;
}

APIClient::Port APIClient::LinkState::port() const
{
    std::lock_guard lock(mutex_);
    return port_;
}

void APIClient::LinkState::setPort(Port port)
{
    std::lock_guard lock(mutex_);
    port_ = port;
}

bool APIClient::LinkState::isAvailable() const
{
    std::lock_guard lock(mutex_);
    return available_;
}

void APIClient::LinkState::recordHealth(std::int64_t port, bool available)
{
    std::lock_guard lock(mutex_);
    if (port_.number == port)
        available_ = available;
}

APIClient::APIClient(Configuration configuration, bool performsInitialHealthCheck)
    : config_(std::move(configuration))
    , state_(std::make_shared<LinkState>())
    , logger_(config_.systemLog, config_.bundleIdentifier.value_or("com.nuvlo.client"), "APIClient")
    , refusedFiles_(logger_)
    , settingsCaches_(std::make_unique<SettingsCaches>())
{
    state_->credentials = config_.credentials;
    fixedBackendURL_ = config_.validationBackendURL ? config_.validationBackendURL : backendURLOverride(config_.arguments);
    if (fixedBackendURL_) {
        const auto url = boost::urls::parse_uri(*fixedBackendURL_);
        if (url && url->has_port() && !url->port().empty())
            fixedBackendPort_ = std::int64_t(url->port_number());
    }
    if (fixedBackendPort_)
        state_->setPort({*fixedBackendPort_, true});
    else if (const auto port = readPortFromFile())
        state_->setPort({*port, true});
    else
        state_->setPort({config_.defaultPort, false});
    // The only place that adds the host token: every hop of every request asks again.
    session_ = std::make_unique<net::HttpSession>([state = state_](net::HttpRequest& hop) {
        BackendAuthorization::authorize(hop, state->port().trusted(), *state->credentials);
    });
    if (performsInitialHealthCheck)
        boost::asio::co_spawn(runtime::Runtime::current().backgroundExecutor(), updatePortAndCheckStatus(),
                              boost::asio::detached);
}

APIClient::~APIClient() { gone_->store(true); }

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
    return {.arguments = process.arguments(),
            .validationBackendURL = RunProfileValues::current().backendURL,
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

void APIClient::setBackendShuttingDown()
{
    static std::mutex mutex;
    static runtime::Subscription endOfMark;
    std::lock_guard lock(mutex);
    if (shuttingDown.exchange(true) || !runtime::Runtime::isInstalled())
        return;
    auto atEnd = runtime::Runtime::current().atEnd([] { shuttingDown.store(false); });
    if (atEnd)
        endOfMark = std::move(*atEnd);
}

std::optional<std::string> APIClient::backendURLOverride(const std::vector<std::string>& arguments)
{
    const auto option = std::find(arguments.begin(), arguments.end(), "--backend-url");
    if (option == arguments.end() || option + 1 == arguments.end())
        return std::nullopt;
    return isLoopbackBackendURL(*(option + 1)) ? std::optional(*(option + 1)) : std::nullopt;
}

std::string APIClient::baseURL() const { return baseURL(currentPort()); }

std::string APIClient::baseURL(std::int64_t port) const
{
    if (fixedBackendURL_)
        return withoutSurroundingSlashes(*fixedBackendURL_);
    return fmt::format("http://localhost:{}", port);
}

net::HttpRequest APIClient::authorizedRequest(std::string_view url)
{
    return BackendAuthorization::authorizedRequest(url, trustedBackendPort(), *config_.credentials);
}

net::WebSocketOptions APIClient::authorizedWebSocketOptions(std::string_view url)
{
    const auto request = authorizedRequest(url);
    net::WebSocketOptions options;
    options.headers = request.headers;
    options.connectTimeout = request.timeout;
    return options;
}

void APIClient::useReadinessPort(std::int64_t port)
{
    if (!fixedBackendURL_)
        state_->setPort({port, true});
}

std::optional<std::filesystem::path> APIClient::supportFolder() const
{
    if (!config_.applicationSupportDirectory)
        return std::nullopt;
    return *config_.applicationSupportDirectory / config_.bundleIdentifier.value_or("com.halvorne.nuvlo");
}

std::vector<std::filesystem::path> APIClient::portFileLocations() const
{
    return PortFile::candidates(config_.currentDirectory, supportFolder(), config_.home);
}

std::optional<std::int64_t> APIClient::readPortFromFile()
{
    for (const auto& candidate : portFileLocations()) {
        const auto reading = PortFile::read(*config_.fileSystem, candidate, config_.userID);
        if (reading.failure)
            refusedFiles_.refused(candidate, *reading.failure);
        else
            refusedFiles_.forget(candidate);
        if (reading.port)
            return reading.port;
    }
    return std::nullopt;
}

boost::asio::awaitable<net::HttpResponse> APIClient::exchange(net::HttpRequest request)
{
    try {
        co_return co_await session_->send(std::move(request));
    } catch (const net::NetworkError& error) {
        if (error.kind() == net::NetworkFailure::badResponse)
            throw APIError::invalidResponse();
        throw;
    }
}

boost::asio::awaitable<APIResponse> APIClient::send(APIRequest request)
{
    const auto gone = gone_;
    if (request.waitsForBackend) {
        co_await waitForAvailability();
        stopIfGone(gone);
    }
    auto hop = makeRequest(request.method, requestURL(request.path), request.timeout);
    hop.exchangeTimeout = request.exchangeTimeout;
    hop.headers = request.headers;
    hop.maxResponseBytes = request.maxResponseBytes;
    if (request.log == APIExchangeLog::requestAndAnswer)
        logRequest(request);
    // Moved, not copied: an upload's body may be large.
    if (request.body)
        hop.body = std::move(*request.body);
    auto answer = co_await exchange(std::move(hop));
    stopIfGone(gone);
    APIResponse response{answer.status, std::move(answer.headers), std::move(answer.body)};
    if (request.log != APIExchangeLog::none)
        logAnswer(request, response);
    co_return response;
}

boost::asio::awaitable<net::HttpLineStream> APIClient::streamLines(APIRequest request)
{
    const auto gone = gone_;
    if (request.waitsForBackend) {
        co_await waitForAvailability();
        stopIfGone(gone);
    }
    auto hop = makeRequest(request.method, requestURL(request.path), request.timeout);
    hop.exchangeTimeout = request.exchangeTimeout;
    hop.headers = std::move(request.headers);
    if (request.body)
        hop.body = std::move(*request.body);
    try {
        co_return co_await session_->streamLines(std::move(hop));
    } catch (const net::NetworkError& error) {
        if (error.kind() == net::NetworkFailure::badResponse)
            throw APIError::invalidResponse();
        throw;
    }
}

boost::asio::awaitable<APIResponse> APIClient::sendConfirmingRisk(APIRequest request,
                                                                  ExecutionApprovalRiskConfirmation::Confirm confirm)
{
    // Named: g++ 12 destroys a capturing temporary of a co_await expression twice.
    std::function<boost::asio::awaitable<APIResponse>(APIRequest)> sending = [this, gone = gone_](APIRequest exchange) {
        stopIfGone(gone);
        return send(std::move(exchange));
    };
    auto confirming = ExecutionApprovalRiskConfirmation::send(std::move(request), sending, std::move(confirm), config_.alerts);
    co_return co_await std::move(confirming);
}

boost::asio::awaitable<APIResponse> APIClient::sendWordingFailures(APIRequest request)
{
    try {
        co_return co_await send(std::move(request));
    } catch (const APIError&) {
        throw;
    } catch (const std::exception&) {
        throw APIError::connectionFailed(std::current_exception());
    }
}

void APIClient::logRequest(const APIRequest& request) const
{
    const auto path = LogRedactor::text(request.path);
    if (!request.body) {
        logger_.debug(fmt::format("📤 {} request to {}", request.method, path));
        return;
    }
    logger_.debug(fmt::format("📤 {} request to {} with body: {}", request.method, path,
                              LogRedactor::body(utf8OrPlaceholder(*request.body, "unable to decode"))));
}

void APIClient::logAnswer(const APIRequest& request, const APIResponse& answer) const
{
    logger_.debug(fmt::format("📥 {} response from {}: {}", request.method, LogRedactor::text(request.path),
                              LogRedactor::body(utf8OrPlaceholder(answer.body, "unable to decode"))));
    logger_.debug(fmt::format("📊 {} Status code: {}", request.method, answer.status));
    if (answer.status >= 400)
        logger_.error(fmt::format("❌ Server error ({}): {}", answer.status,
                                  LogRedactor::body(utf8OrPlaceholder(answer.body, "Unknown error"))));
}

boost::asio::awaitable<void> APIClient::updatePortAndCheckStatus()
{
    if (!fixedBackendURL_) {
        if (const auto port = readPortFromFile())
            state_->setPort({*port, true});
    }
    // Refreshes overlap: the port may change while this one's probe is out.
    const auto asked = currentPort();
    const auto gone = gone_;
    std::optional<bool> available;
    try {
        const auto answer = co_await exchange(makeRequest("GET", baseURL(asked) + "/health", 5s));
        available = isSuccess(answer.status);
    } catch (const net::NetworkError& error) {
        if (error.kind() == net::NetworkFailure::refused || error.kind() == net::NetworkFailure::unreachable)
            available = false;
    } catch (const std::exception&) {
        // Anything else leaves the last finding as it was.
    }
    stopIfGone(gone);
    if (available)
        state_->recordHealth(asked, *available);
}

boost::asio::awaitable<bool> APIClient::probeHealth(runtime::Duration timeout)
{
    try {
        co_return (co_await exchange(makeRequest("GET", baseURL() + "/health", timeout))).status == 200;
    } catch (const std::exception&) {
        if (runtime::isCancellation(std::current_exception()))
            throw; // a cancelled probe found nothing out
        co_return false;
    }
}

boost::asio::awaitable<bool> APIClient::isBackendHealthy(std::int64_t port)
{
    try {
        co_return (co_await exchange(makeRequest("GET", fmt::format("http://127.0.0.1:{}/health", port), 1s))).status == 200;
    } catch (const std::exception&) {
        if (runtime::isCancellation(std::current_exception()))
            throw;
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
        DevLogger::shared().error(fmt::format("Request to {} failed: {}", endpoint, LogRedactor::text(error.what())),
                                  "APIClient");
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
    const auto gone = gone_;
    auto& clock = runtime::Runtime::current().clock();
    const auto deadline = clock.now() + 5s;
    auto pause = 100ms;
    while (clock.now() < deadline) {
        co_await updatePortAndCheckStatus();
        if (isBackendAvailable())
            co_return;
        co_await runtime::sleepFor(pause); // a cancelled pause counts as done
        stopIfGone(gone);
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
    auto answer = co_await sendWordingFailures(bareRequest("GET", std::move(path), 30s));
    if (!isSuccess(answer.status))
        throw APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

boost::asio::awaitable<std::string> APIClient::post(std::string path, std::string body, double timeoutSeconds,
                                                    bool surfaceServerDetail)
{
    const auto timeout = std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(timeoutSeconds));
    auto answer = co_await send(APIRequest::json("POST", std::move(path), std::move(body), timeout));
    if (answer.status >= 400)
        throw surfaceServerDetail ? APIError::serverFailure(answer.status, answer.body) : APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

boost::asio::awaitable<std::string> APIClient::put(std::string path, std::string data)
{
    auto answer = co_await sendWordingFailures(APIRequest::json("PUT", std::move(path), std::move(data), 60s));
    if (!isSuccess(answer.status))
        throw APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

boost::asio::awaitable<std::string> APIClient::patch(std::string path, std::string body)
{
    auto answer = co_await send(APIRequest::json("PATCH", std::move(path), std::move(body), 60s));
    if (!isSuccess(answer.status))
        throw APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

boost::asio::awaitable<OperationResponse> APIClient::delete_(std::string path)
{
    auto request = bareRequest("DELETE", std::move(path), 60s);
    request.log = APIExchangeLog::requestAndAnswer;
    const auto answer = co_await send(std::move(request));
    if (answer.status >= 400)
        throw APIError::serverError(answer.status);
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
    auto request = bareRequest("GET", path, 5s);
    request.waitsForBackend = false;
    requestURL(path); // a path that makes no URL fails before anything starts
    auto& runtime = runtime::Runtime::current();
    // The exchange runs on the network thread, so the blocked caller cannot hold it up.
    boost::asio::co_spawn(
        runtime.networkExecutor(),
        [](APIClient& client, APIRequest request, std::shared_ptr<Outcome> outcome) -> boost::asio::awaitable<void> {
            std::optional<std::string> body;
            std::exception_ptr failure;
            try {
                auto answer = co_await client.send(std::move(request));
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
        }(*this, std::move(request), outcome),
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
    auto request = APIRequest::json("POST", std::move(path), std::move(body), 120s);
    request.waitsForBackend = false;
    const auto answer = co_await sendConfirmingRisk(std::move(request), std::move(confirm));
    if (answer.status >= 400)
        throw APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

boost::asio::awaitable<OperationResponse> APIClient::postEncoded(std::string path, std::optional<std::string> body)
{
    auto request = body ? APIRequest::json("POST", std::move(path), std::move(*body), 60s) : bareRequest("POST", std::move(path), 60s);
    request.log = request.body ? APIExchangeLog::requestAndAnswer : APIExchangeLog::answer;
    const auto gone = gone_;
    const auto answer = co_await send(std::move(request));
    stopIfGone(gone);
    if (answer.status >= 400)
        throw APIError::serverFailure(answer.status, answer.body);
    OperationResponse result{"post", "success", std::nullopt};
    if (answer.body.empty())
        co_return result;
    const auto parsed = json::tryParse(answer.body);
    if (!parsed || !(parsed->is_object() || parsed->is_array())) {
        logger_.debug("Could not parse response as JSON, returning success with raw data");
        if (const auto text = utf8OrPlaceholder(answer.body, ""); !text.empty())
            result.details = text;
        co_return result;
    }
    if (const auto* object = parsed->if_object()) {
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
    auto request = body ? APIRequest::json("POST", std::move(path), std::move(*body), 180s) : bareRequest("POST", std::move(path), 180s);
    auto answer = co_await send(std::move(request));
    if (answer.status >= 400)
        throw APIError::serverError(answer.status);
    co_return std::move(answer.body);
}

} // namespace nuvlo
