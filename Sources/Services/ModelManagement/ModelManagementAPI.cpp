#include "Services/ModelManagement/ModelManagementAPI.h"

#include <algorithm>
#include <optional>
#include <random>

#include <boost/asio/bind_cancellation_slot.hpp>
#include <boost/asio/cancellation_signal.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <fmt/format.h>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Network/HttpResponse.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Support/LogRedactor.h"

namespace nuvlo {

using namespace std::chrono_literals;

namespace {

using LogContinuation = runtime::AsyncStream<std::string>::Continuation;

std::string modelPath(const std::string& modelType, const std::string& variant, std::string_view resource)
{
    return "/models/predefined/" + URLEncoding::pathSegment(modelType) + "/" + URLEncoding::pathSegment(variant)
        + std::string(resource);
}

// The "log" of a `data: ` line whose JSON is an object of texts only; nothing for any other line.
std::optional<std::string> modelLogText(std::string_view line)
{
    constexpr std::string_view prefix = "data: ";
    if (!line.starts_with(prefix))
        return std::nullopt;
    const auto value = json::tryParse(line.substr(prefix.size()));
    const auto* object = value ? value->if_object() : nullptr;
    if (!object || !std::all_of(object->begin(), object->end(), [](const auto& member) { return member.value().is_string(); }))
        return std::nullopt;
    const auto* log = object->if_contains("log");
    return log ? std::optional(std::string(log->get_string())) : std::nullopt;
}

boost::asio::awaitable<void> pumpModelLogs(APIClient& client, std::string modelType, std::string variant,
                                           std::shared_ptr<LogContinuation> out)
{
    const auto logger = client.logger();
    try {
        APIRequest request;
        request.path = modelPath(modelType, variant, "/logs");
        request.waitsForBackend = false;
        auto response = co_await client.streamLines(std::move(request));
        while (auto line = co_await response.lines.next()) {
            if (auto text = modelLogText(*line))
                out->yield(std::move(*text));
        }
    } catch (const std::exception& error) {
        logger.error(fmt::format("❌ Log streaming error: {}", LogRedactor::text(error.what())));
    }
    out->finish();
}

} // namespace

RandomDraw systemRandomDraw()
{
    return [](int bound) {
        thread_local std::mt19937 engine{std::random_device{}()};
        return std::uniform_int_distribution<int>(0, bound - 1)(engine);
    };
}

namespace {

// The answer of a model's status or size as an object whose every value passes `holds`.
template <class Holds>
boost::json::object uniformObject(const std::string& body, std::string_view what, Holds holds)
{
    auto value = json::tryParse(body);
    auto* object = value ? value->if_object() : nullptr;
    if (!object || !std::all_of(object->begin(), object->end(), [&](const auto& member) { return holds(member.value()); }))
        throw APIError::decodingFailed(fmt::format("The model's {} is not an object of the expected values", what));
    return std::move(*object);
}

// {"model_type": …, "variant": …} as compact JSON.
boost::json::object modelRequestBody(const std::string& modelType, const std::string& variant)
{
    return {{"model_type", modelType}, {"variant", variant}};
}

} // namespace

boost::asio::awaitable<std::string> fetchModelCatalogue(APIClient& client) { co_return co_await client.get("/models/available"); }

boost::asio::awaitable<bool> fetchModelIsDownloaded(APIClient& client, std::string modelType, std::string variant)
{
    const auto body = co_await client.get(modelPath(modelType, variant, "/status"));
    const auto status = uniformObject(body, "status", [](const boost::json::value& v) { return v.is_bool(); });
    const auto* downloaded = status.if_contains("is_downloaded");
    co_return downloaded && downloaded->get_bool();
}

boost::asio::awaitable<std::int64_t> fetchModelSize(APIClient& client, std::string modelType, std::string variant)
{
    const auto body = co_await client.get(modelPath(modelType, variant, "/size"));
    const auto sizes = uniformObject(body, "size", [](const boost::json::value& v) {
        return json::integerValue<std::int64_t>(v).has_value();
    });
    co_return json::integerMember<std::int64_t>(sizes, "size").value_or(0);
}

boost::asio::awaitable<OperationResponse> startModelDownload(APIClient& client, std::string modelType, std::string variant)
{
    auto body = json::write(boost::json::object{{"request", modelRequestBody(modelType, variant)}});
    co_return co_await client.postEncoded("/models/download", std::move(body));
}

boost::asio::awaitable<OperationResponse> cancelModelDownload(APIClient& client, std::string modelType, std::string variant)
{
    auto body = json::write(modelRequestBody(modelType, variant));
    co_return co_await client.postEncoded("/models/cancel", std::move(body));
}

boost::asio::awaitable<OperationResponse> deleteModel(APIClient& client, std::string modelType, std::string variant)
{
    auto path = modelPath(modelType, variant, "");
    co_return co_await client.delete_(std::move(path));
}

boost::asio::awaitable<SystemInfoResponse> getSystemInfo(APIClient& client)
{
    co_return json::decodeJSON<SystemInfoResponse>(co_await client.get("/models/system-info"));
}

boost::asio::awaitable<boost::json::object> fetchModelDownloadProgressMetadata(APIClient& client, std::string modelType,
                                                                               std::string variant, RandomDraw draw)
{
    if (!client.isBackendAvailable())
        throw APIError::backendNotAvailable();
    APIRequest request;
    request.path = modelPath(modelType, variant, "/download/progress");
    request.headers.set("Connection", "keep-alive");
    request.timeout = 5s;
    request.waitsForBackend = false;
    // Polled about once a second per download: only a sample of the calls is logged.
    if (draw(5) == 0)
        client.logger().debug(fmt::format("📤 GET request for model progress metadata: {}", LogRedactor::text(request.path)));
    APIResponse answer;
    try {
        answer = co_await client.send(std::move(request));
    } catch (const APIError&) {
        throw;
    } catch (const std::exception&) {
        throw APIError::connectionFailed(std::current_exception());
    }
    if (answer.status < 200 || answer.status > 299)
        throw APIError::serverError(answer.status);
    boost::json::value progress;
    try {
        progress = json::parse(answer.body);
    } catch (const std::exception&) {
        throw APIError::connectionFailed(std::current_exception());
    }
    if (!progress.is_object())
        throw APIError::decodingFailed("Progress response is not a dictionary");
    co_return std::move(progress.get_object());
}

runtime::AsyncStream<std::string> streamModelLogs(APIClient& client, std::string modelType, std::string variant)
{
    auto [stream, out] = runtime::AsyncStream<std::string>::make();
    // The producer's cancellation is emitted on its own strand, never beside it.
    auto strand = boost::asio::make_strand(runtime::Runtime::current().backgroundExecutor());
    auto cancel = std::make_shared<boost::asio::cancellation_signal>();
    boost::asio::co_spawn(strand, pumpModelLogs(client, std::move(modelType), std::move(variant), out),
                          boost::asio::bind_cancellation_slot(cancel->slot(), [cancel](std::exception_ptr) {
                              // A cancel emitted once the producer is gone reaches nothing.
                              cancel->slot().clear();
                          }));
    out->onTermination([strand, cancel] {
        boost::asio::post(strand, [cancel] { cancel->emit(boost::asio::cancellation_type::terminal); });
    });
    return std::move(stream);
}

} // namespace nuvlo
