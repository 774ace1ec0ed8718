#include "Support/StandInBackend/BackendRoutes.h"

#include <boost/json/parse.hpp>

#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

BackendRoutes::BackendRoutes(std::function<void()> onShutdown)
    : onShutdown_(std::move(onShutdown))
{
}

std::optional<ScriptedAnswer> BackendRoutes::answer(const RecordedRequest& request)
{
    const auto& path = request.path;
    if (path == "/health" && request.method == "GET")
        return ScriptedAnswer::json(200, R"({"status":"ok"})");
    if (path == "/api/v1/startup/status" && request.method == "GET")
        return ScriptedAnswer::json(200, R"({"message":"Ready"})");
    if (path == "/shutdown" && request.method == "POST") {
        auto answer = ScriptedAnswer::json(200, R"({"status":"success"})");
        answer.then = onShutdown_;
        return answer;
    }
    if (path.rfind("/settings/", 0) == 0 && (request.method == "GET" || request.method == "PUT"))
        return settings(request);
    return std::nullopt;
}

ScriptedAnswer BackendRoutes::settings(const RecordedRequest& request)
{
    std::lock_guard lock(mutex_);
    if (request.method == "GET") {
        auto found = settings_.find(request.path);
        if (found == settings_.end())
            return ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
        return ScriptedAnswer::json(200, found->second);
    }
    boost::system::error_code ec;
    boost::json::parse(request.body, ec);
    if (ec)
        return ScriptedAnswer::json(422, R"({"detail":"The body is not JSON."})");
    settings_[request.path] = request.body;
    return ScriptedAnswer::json(200, request.body);
}

} // namespace nuvlo::testing
