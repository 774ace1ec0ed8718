#include "Support/StandInBackend/BackendRoutes.h"

#include <stdexcept>

#include <boost/json/parse.hpp>
#include <boost/json/serialize.hpp>

#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

namespace {

// The hot-key table is written whole: a binding left out is gone.
constexpr std::string_view replacedWhole = "/settings/hotkeys";

constexpr std::string_view noCloudModels =
    R"({"status":"success","settings":{"use_api_models":false,"api_extended_thinking":false,)"
    R"("current_models":{"reasoning":"","vision":"","language":""}},"api_models":{)"
    R"("anthropic":{"enabled":false,"has_key":false,"models":{}},"gemini":{"enabled":false,"has_key":false,"models":{}},)"
    R"("openai":{"enabled":false,"has_key":false,"models":{}}}})";

// A backend whose activity capture is idle: nothing captured, nothing to process.
constexpr std::string_view idleProgress =
    R"({"active":false,"total":0,"processed":0,"succeeded":0,"failed":0,"remaining":0,"cancel_requested":false,"max_records":0})";

std::optional<ScriptedAnswer> activityCaptureAnswer(const RecordedRequest& request)
{
    const auto& path = request.path;
    const bool get = request.method == "GET";
    const bool post = request.method == "POST";
    if (path == "/activity-capture/status" && get)
        return ScriptedAnswer::json(200, R"({"enabled":false,"frequency_minutes":5,"pending_captures_count":0,)"
                                         R"("failed_captures_count":0,"total_captures_today":0,"total_captures_last_7_days":0,)"
                                         R"("total_captures_last_30_days":0})");
    if (path == "/api/v1/capture-management/stats" && get)
        return ScriptedAnswer::json(200, R"({"total_files":0,"total_size_bytes":0,"files_last_7_days":0,)"
                                         R"("size_last_7_days_bytes":0,"files_last_30_days":0,"size_last_30_days_bytes":0})");
    if (path == "/api/v1/capture-management/settings" && (get || post))
        return ScriptedAnswer::json(200, post ? request.body
                                              : R"({"auto_cleanup_enabled":true,"retention_days":30,"cleanup_hour":2,"cleanup_minute":0})");
    if (path == "/api/v1/capture-management/clear-all" && post)
        return ScriptedAnswer::json(200, R"({"status":"success","message":"Nothing stored","files_deleted":0,"space_freed_bytes":0})");
    if (path == "/activity-capture/processing/progress" && get)
        return ScriptedAnswer::json(200, std::string(idleProgress));
    if (path == "/activity-capture/processing/process-now" && post)
        return ScriptedAnswer::json(200, R"({"data":{"progress":)" + std::string(idleProgress) + "}}");
    if (path == "/activity-capture/processing/cancel" && post)
        return ScriptedAnswer::json(200, R"({"data":{"cancel_requested":true}})");
    if (path == "/activity-capture/processing/clear-backlog" && post)
        return ScriptedAnswer::json(200, R"({"success":true,"message":"No captures waiting"})");
    if (path == "/capture/process" && post)
        return ScriptedAnswer::json(200, R"({"status":"queued"})");
    return std::nullopt;
}

std::optional<boost::json::object> object(const std::string& text)
{
    boost::system::error_code ec;
    auto value = boost::json::parse(text, ec);
    if (ec || !value.is_object())
        return std::nullopt;
    return std::move(value.as_object());
}

std::string envelope(std::string_view key, const boost::json::object& settings, bool withMessage)
{
    boost::json::object answer{{"status", "success"}, {key, settings}};
    if (withMessage)
        answer["message"] = "Settings updated successfully";
    return boost::json::serialize(answer);
}

} // namespace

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
        return ScriptedAnswer::json(200, R"({"message":"Launching interface"})");
    if (path == "/shutdown" && request.method == "POST") {
        auto answer = ScriptedAnswer::json(200, R"({"status":"success"})");
        answer.then = onShutdown_;
        return answer;
    }
    // No custom models and no cloud keys yet: both model panes open on empty lists.
    if (path == "/models/custom" && request.method == "GET")
        return ScriptedAnswer::json(200, R"({"models":{},"count":0})");
    if (path == "/settings/api_models" && request.method == "GET")
        return ScriptedAnswer::json(200, std::string(noCloudModels));
    if (path.starts_with("/settings/") && (request.method == "GET" || request.method == "PUT"))
        return settings(request);
    if (auto answer = activityCaptureAnswer(request))
        return answer;
    // The live transcription models are ready at once.
    if (path == "/whisper-live/initialize" && request.method == "POST")
        return ScriptedAnswer::json(200, R"({"status":"initialized"})");
    // A canceled recording's audio is gone at once.
    if (path.starts_with("/meetings/") && path.ends_with("/discard-recording") && request.method == "POST")
        return ScriptedAnswer::json(200, R"({"status":"success"})");
    // No dictations yet: the history pane opens on an empty list.
    if ((path == "/transcription/history" || path == "/transcription/search") && request.method == "GET")
        return ScriptedAnswer::json(200, R"({"success":true,"transcriptions":[]})");
    return std::nullopt;
}

void BackendRoutes::seed(const std::string& path, const std::string& json)
{
    auto settings = object(json);
    if (!settings)
        throw std::invalid_argument("a settings resource is a JSON object: " + json);
    settings_[path] = std::move(*settings);
}

std::optional<std::string> BackendRoutes::resource(const std::string& path) const
{
    const auto found = settings_.find(path);
    return found == settings_.end() ? std::nullopt : std::optional(boost::json::serialize(found->second));
}

ScriptedAnswer BackendRoutes::settings(const RecordedRequest& request)
{
    if (request.method == "GET") {
        const auto found = settings_.find(request.path);
        if (found == settings_.end())
            return ScriptedAnswer::json(404, R"({"detail":"Not Found"})");
        return ScriptedAnswer::json(200, envelope("settings", found->second, false));
    }
    auto update = object(request.body);
    if (!update)
        return ScriptedAnswer::json(422, R"({"detail":"The body is not a JSON object."})");
    auto& stored = settings_[request.path];
    if (request.path == replacedWhole)
        stored = std::move(*update);
    else
        for (auto& [key, value] : *update)
            stored[key] = std::move(value);
    return ScriptedAnswer::json(200, envelope("updated_settings", stored, true));
}

} // namespace nuvlo::testing
