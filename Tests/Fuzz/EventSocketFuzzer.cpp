#include "Fuzz/EventSocketFuzzer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "Platform/JSON/JSONParser.h"
#include "Platform/Network/WebSocketTask.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Auth/AuthService.h"
#include "Services/EventSocket/NativeCommandParser.h"
#include "Services/EventSocket/WebSocketService.h"

namespace nuvlo::fuzz {

namespace {

void parseNativeCommand(std::string_view text)
{
    const auto message = json::tryParse(text);
    if (!message || !message->is_object())
        return;
    const auto result = NativeCommandParser::parse(message->get_object());
    const auto* plan = std::get_if<NativeCommandPlan>(&result);
    if (!plan)
        return;
    // A plan only ever names a task id and a tab that passed the checks.
    if (const auto* task = std::get_if<NativeCommandPlan::OpenTask>(&plan->command);
        task && !NativeCommandParser::isSafeTaskId(task->taskId))
        std::abort();
    if (const auto* settings = std::get_if<NativeCommandPlan::OpenSettings>(&plan->command);
        settings && settings->tab && !NativeCommandParser::settingsTabs().contains(*settings->tab))
        std::abort();
}

} // namespace

EventSocketFuzzer::EventSocketFuzzer()
{
    // The process's client finds the refusing port in the user's port file, so no request of a
    // handler reaches whatever listens on the default port.
    const auto portFile = env.home() / ".nuvlo/.server_port";
    std::filesystem::create_directories(portFile.parent_path());
    std::ofstream(portFile) << backendPort.port() << "\n";
    std::filesystem::permissions(portFile, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

void EventSocketFuzzer::run(Input input)
{
    if (input.empty())
        return;
    const std::string_view body = text(input.subspan(1));
    if (input[0] % 2 == 1) {
        parseNativeCommand(body);
        return;
    }
    // A service for this frame alone: what its handlers keep (the results seen, the chunks, the
    // windows) goes with it rather than growing with every input.
    {
        auto service = std::make_shared<WebSocketService>(APIClient::shared(), &AuthService::shared);
        service->handleFrame({net::WebSocketMessage::Kind::text, std::string(body)});
        // Whatever a handler started (a request, a time-out, a follow-up on the main thread) ends here.
        env.fireWaitsWithin(std::chrono::minutes(2));
    }
    env.finishInput();
}

} // namespace nuvlo::fuzz
