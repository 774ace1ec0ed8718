#include "Fuzz/EventSocketFuzzer.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Network/WebSocketTask.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Auth/AuthService.h"
#include "Services/EventSocket/NativeCommandParser.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/Logging/DevLogger.h"
#include "Support/LogRedactor.h"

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

// What stands for every secret of a planted frame.
constexpr std::string_view canary = "C4n4ry-5ecr3t";

// The shapes a secret takes, in turn: a text, a list, a record, a record in records.
boost::json::value secretInShape(std::size_t turn)
{
    switch (turn % 4) {
    case 0:
        return boost::json::string(canary);
    case 1:
        return boost::json::array{canary, 1};
    case 2:
        return boost::json::object{{"id", canary}};
    default:
        return boost::json::object{{"a", boost::json::object{{"b", boost::json::array{canary}}}}};
    }
}

// Puts the canary in place of the value of every secret key, also in the JSON a string holds;
// `turn` counts the secrets planted.
void plantCanaries(boost::json::value& value, std::size_t& turn)
{
    if (auto* object = value.if_object()) {
        for (auto& member : *object) {
            if (LogRedactor::isSecretKey(member.key()))
                member.value() = secretInShape(turn++);
            else
                plantCanaries(member.value(), turn);
        }
    } else if (auto* array = value.if_array()) {
        for (auto& element : *array)
            plantCanaries(element, turn);
    } else if (auto* string = value.if_string()) {
        auto held = json::tryParse(*string);
        if (held && (held->is_object() || held->is_array())) {
            const auto before = turn;
            plantCanaries(*held, turn);
            if (turn > before)
                *string = json::write(*held);
        }
    }
}

// The frame with canaries planted, as the backend may send it: as it is, encoded twice, cut short
// (so that it does not parse) or long past the size the redactor reads as JSON. None when the
// body is no JSON object with a secret key, or already holds the canary where no secret is (the
// fuzzer learns it from the comparisons it sees).
std::optional<std::string> plantedFrame(std::string_view body, int form)
{
    if (body.find(canary) != std::string_view::npos)
        return std::nullopt;
    auto message = json::tryParse(body);
    if (!message || !message->is_object())
        return std::nullopt;
    std::size_t turn = 0;
    plantCanaries(*message, turn);
    if (turn == 0)
        return std::nullopt;
    if (form == 3)
        message->as_object()["pad"] = std::string(70 * 1024, 'p');
    auto frame = json::write(*message);
    if (form == 1)
        return json::write(boost::json::value(frame));
    if (form == 2)
        frame.pop_back();
    return frame;
}

} // namespace

EventSocketFuzzer::EventSocketFuzzer()
    : logTap(DevLogger::shared().tap([this](const DevLogEntry& entry) { logLines.push_back(entry.text); }))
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
    const auto planted = input[0] % 4 == 2 ? plantedFrame(body, input[0] / 4 % 4) : std::nullopt;
    logLines.clear();
    // A service for this frame alone: what its handlers keep (the results seen, the chunks, the
    // windows) goes with it rather than growing with every input.
    {
        auto service = std::make_shared<WebSocketService>(APIClient::shared(), &AuthService::shared);
        service->handleFrame({net::WebSocketMessage::Kind::text, planted ? *planted : std::string(body)});
        // Whatever a handler started (a request, a time-out, a follow-up on the main thread) ends here.
        env.fireWaitsWithin(std::chrono::minutes(2));
    }
    if (planted)
        requireNoCanaryShows();
    env.finishInput();
}

void EventSocketFuzzer::requireNoCanaryShows()
{
    env.runUntilIdle();
    const auto shows = [](std::string_view text) { return text.find(canary) != std::string_view::npos; };
    for (const auto& line : logLines)
        require(!shows(line));
    for (const auto& entry : env.platform().systemLog->entries())
        require(!shows(entry.message));
    require(!shows(env.platform().processInfo->capturedOutput()->text()));
    require(!shows(env.platform().processInfo->capturedError()->text()));
}

} // namespace nuvlo::fuzz
