// The backend's requests to open one of the application's own windows, checked against a closed
// list, carried out on the main thread and reported by a POST.
#include "Services/EventSocket/BackendAnswer.h"
#include "Services/EventSocket/NativeCommandParser.h"
#include "Services/EventSocket/NativeCommandWindows.h"
#include "Services/EventSocket/SocketMessage.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/Installed.h"

namespace nuvlo {

namespace {

constexpr std::string_view nativeCommandResultPath = "/app-control/native-command/result";

void carryOut(const NativeCommandPlan& plan, NativeCommandWindows& windows)
{
    if (const auto* task = std::get_if<NativeCommandPlan::OpenTask>(&plan.command))
        windows.showTask(task->taskId);
    else
        windows.openSettings(std::get<NativeCommandPlan::OpenSettings>(plan.command).tab);
}

boost::asio::awaitable<void> sendNativeCommandResult(std::weak_ptr<WebSocketService> weak, std::string requestId,
                                                     std::optional<std::string> error)
{
    auto service = weak.lock();
    if (!service)
        co_return;
    boost::json::object body{{"request_id", requestId}, {"success", !error}};
    if (error)
        body["error"] = *error;
    auto sending = BackendAnswer::post(service->client(), std::string(nativeCommandResultPath), std::move(body));
    service.reset();
    co_await std::move(sending);
}

} // namespace

void WebSocketService::handleNativeCommand(const boost::json::object& message)
{
    auto requestId = SocketMessage::string(message, "request_id");
    if (!requestId)
        return;
    auto parsed = NativeCommandParser::parse(message);
    if (auto* failure = std::get_if<NativeCommandFailure>(&parsed)) {
        spawn("native command result", sendNativeCommandResult(weak_from_this(), std::move(*requestId), failure->message));
        return;
    }
    carryOut(std::get<NativeCommandPlan>(parsed), *Installed<NativeCommandWindows>::get());
    spawn("native command result", sendNativeCommandResult(weak_from_this(), std::move(*requestId), std::nullopt));
}

} // namespace nuvlo
