// The backend's window-capture requests, answered by a POST to the capture-response endpoint.
#include <boost/asio/co_spawn.hpp>

#include "Services/Capture/BrowserWindowCaptureService.h"
#include "Services/Capture/CaptureEligibilityMonitor.h"
#include "Services/EventSocket/BackendAnswer.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Services/EventSocket/WebSocketService_AgentTask.h"

namespace nuvlo {

namespace {

using CaptureResult = WindowCaptureService::CaptureResult;

boost::json::object responseBase(const std::string& requestId)
{
    return {{"request_id", requestId}, {"timestamp", BackendAnswer::timestampMilliseconds()}};
}

boost::json::value textOrNull(const std::optional<std::string>& text)
{
    return text ? boost::json::value(*text) : boost::json::value(nullptr);
}

std::string nonEmptyOr(const std::string& text, std::string_view fallback)
{
    return text.empty() ? std::string(fallback) : text;
}

std::vector<std::string> requestedExclusions(const boost::json::object& message)
{
    std::vector<std::string> identifiers;
    const auto* policy = message.if_contains("capture_policy");
    const auto* list = policy && policy->is_object() ? policy->get_object().if_contains("excluded_bundle_ids") : nullptr;
    if (!list || !list->is_array())
        return identifiers;
    for (const auto& entry : list->get_array())
        if (entry.is_string())
            identifiers.emplace_back(entry.get_string());
    return identifiers;
}

boost::asio::awaitable<void> answer(std::weak_ptr<WebSocketService> weak, boost::json::object response)
{
    auto service = weak.lock();
    if (!service)
        co_return;
    auto sending = service->agentTask().sendCaptureResponse(std::move(response));
    service.reset();
    co_await std::move(sending);
}

} // namespace

boost::json::object WebSocketService_AgentTask::refusedCaptureResponse(const std::string& requestId,
                                                                       const std::string& reason)
{
    auto response = responseBase(requestId);
    response["success"] = false;
    response["policy_skipped"] = true;
    response["policy_reason"] = reason;
    response["image_path"] = nullptr;
    response["app_name"] = "Unknown";
    response["window_title"] = "";
    response["bundle_id"] = nullptr;
    response["capture_method"] = "native_window_eligibility_gate";
    response["has_image"] = false;
    return response;
}

boost::json::object WebSocketService_AgentTask::captureResponse(const std::string& requestId, const CaptureResult& result)
{
    auto response = responseBase(requestId);
    if (result.policySkipped) {
        response["success"] = false;
        response["policy_skipped"] = true;
        response["policy_reason"] = result.error.value_or("excluded_app");
        response["image_path"] = nullptr;
        response["app_name"] = result.appName;
        response["window_title"] = "";
        response["bundle_id"] = textOrNull(result.bundleIdentifier);
        response["capture_method"] = "native_window_policy";
        response["has_image"] = false;
    } else if (result.success && result.imagePath) {
        response["success"] = true;
        response["image_path"] = *result.imagePath;
        response["app_name"] = result.appName;
        response["window_title"] = result.windowTitle;
        if (result.bundleIdentifier)
            response["bundle_id"] = *result.bundleIdentifier;
        response["perceptual_hash"] = textOrNull(result.perceptualHash);
        response["capture_method"] = "native_window_service";
        response["has_image"] = true;
    } else {
        response["success"] = false;
        response["image_path"] = nullptr;
        response["app_name"] = nonEmptyOr(result.appName, "Unknown");
        response["window_title"] = nonEmptyOr(result.windowTitle, "Unknown");
        response["capture_method"] = "native_window_service_failed";
        response["has_image"] = false;
        response["error"] = result.error.value_or("Unknown capture error");
    }
    return response;
}

void WebSocketService_AgentTask::handleCaptureRequest(const boost::json::object& message)
{
    const auto* id = message.if_contains("request_id");
    if (!id || !id->is_string())
        return;
    std::string requestId(id->get_string());
    const auto* reasonValue = message.if_contains("capture_reason");
    const std::string reason = reasonValue && reasonValue->is_string() ? std::string(reasonValue->get_string()) : "";
    auto exclusions = WindowCaptureService::automaticCaptureExcludedBundleIDs(reason, requestedExclusions(message));
    if (reason == WindowCaptureService::automaticCaptureReason) {
        auto& monitor = captureEligibility_;
        if (!monitor.hasFetchedDefaults) {
            monitor.hasFetchedDefaults = true;
            monitor.ensureDefaultsLoaded();
        }
        if (auto refusal = monitor.currentIneligibilityReason()) {
            parent_.spawn("capture response", answer(parent_.weak_from_this(), refusedCaptureResponse(requestId, *refusal)));
            return;
        }
    }
    std::optional<BrowserWindowCaptureTarget> target;
    if (const auto* payload = message.if_contains("window_target"))
        target = BrowserWindowCaptureTarget::fromPayload(*payload);
    parent_.spawn("capture", captureAndAnswer(parent_.weak_from_this(), std::move(requestId), std::move(target),
                                              std::move(exclusions)));
}

boost::asio::awaitable<void> WebSocketService_AgentTask::captureAndAnswer(std::weak_ptr<WebSocketService> weak,
                                                                          std::string requestId,
                                                                          std::optional<BrowserWindowCaptureTarget> target,
                                                                          std::vector<std::string> excludedBundleIDs)
{
    // A named window is captured as named: the exclusions do not apply to it.
    // One co_await per statement: g++ 12 destroys the result of a conditional co_await twice.
    WindowCaptureService::CaptureResult result;
    if (target)
        result = co_await BrowserWindowCaptureService::capture(std::move(*target));
    else
        result = co_await WindowCaptureService::shared().captureActiveWindow(std::move(excludedBundleIDs));
    auto response = captureResponse(requestId, result);
    co_await answer(std::move(weak), std::move(response));
}

boost::asio::awaitable<void> WebSocketService_AgentTask::sendCaptureResponse(boost::json::object response)
{
    co_await BackendAnswer::post(parent_.client(), std::string(captureResponsePath), std::move(response));
}

} // namespace nuvlo
