// Handing a request to the backend: a spoken one as one multipart upload of the recording, a
// typed one as a small JSON request sent without waiting for it. Either is announced with
// "AgentTaskProvisionalFailed" when it is not delivered or refused, since the owner has already
// opened the task's result window by then.
#include <algorithm>
#include <cctype>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/json/array.hpp>
#include <fmt/format.h>

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioUpload/MultipartFormBody.h"
#include "Support/LogRedactor.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using namespace std::chrono_literals;

constexpr auto audioUploadTimeout = 30s;
constexpr auto textRequestTimeout = 60s;
constexpr std::string_view genericAudioFailure = "Error processing agent-task audio";

// The request's place in a task chain, as the failure notice names it.
struct TaskChainIds {
    std::optional<std::string> agentTaskId;
    std::optional<std::string> rootTaskId;
    std::optional<std::string> previousTaskId;
};

void postFailure(const TaskChainIds& ids, const std::string& reason, const std::string& message)
{
    if (!ids.agentTaskId || ids.agentTaskId->empty())
        return;
    boost::json::object info{{"agentTaskId", *ids.agentTaskId}, {"reason", reason}, {"message", message}};
    if (ids.rootTaskId)
        info["rootTaskId"] = *ids.rootTaskId;
    if (ids.previousTaskId)
        info["previousTaskId"] = *ids.previousTaskId;
    platform::environment().notifications->post(std::string(agentTaskProvisionalFailedNotification), std::move(info));
}

// Compact JSON with every "/" written "\/", as the backend's other clients send it. A slash occurs
// only inside strings, so every one of them is escaped.
std::string withEscapedSlashes(const boost::json::value& value)
{
    const auto text = json::write(value);
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        if (c == '/')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

boost::json::array pathStrings(const std::vector<std::filesystem::path>& paths)
{
    boost::json::array strings;
    for (const auto& path : paths)
        strings.emplace_back(path.string());
    return strings;
}

bool isSuccess(int status) { return status >= 200 && status <= 299; }

// The failure of a request that was not delivered, as the user reads it.
std::string deliveryFailure(const std::exception_ptr& failure, std::string_view invalidURLText)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        if (error.kind() == APIError::Kind::invalidURL)
            return std::string(invalidURLText);
        return error.what();
    } catch (...) {
        return runtime::describeFailure(failure, "Unknown error");
    }
}

// A refused answer: the backend's own detail, or its status.
std::string refusalMessage(const APIResponse& answer)
{
    return AgentTaskCaptureViewModel::plainBackendFailureMessage(answer.body)
        .value_or(fmt::format("Task processing API error: HTTP {}", answer.status));
}

boost::asio::awaitable<void> deliverTypedRequest(APIClient* api, APIRequest request, TaskChainIds ids)
{
    std::exception_ptr failure;
    std::optional<APIResponse> answer;
    try {
        auto response = co_await api->send(std::move(request));
        answer = std::move(response);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        postFailure(ids, "network_error",
                    "Failed to deliver request to backend: " + deliveryFailure(failure, "Invalid API URL"));
        co_return;
    }
    if (!isSuccess(answer->status))
        postFailure(ids, "http_error", refusalMessage(*answer));
}

} // namespace

void AgentTaskCaptureViewModel::postProvisionalFailureNotification(const std::string& reason,
                                                                   const std::string& message) const
{
    postFailure({preGeneratedAgentTaskId, rootTaskId_, previousTaskId_}, reason, message);
}

std::optional<std::string> AgentTaskCaptureViewModel::plainBackendFailureMessage(std::string_view body)
{
    const auto document = json::tryParse(body);
    const auto* object = document ? document->if_object() : nullptr;
    const auto* detail = object ? object->if_contains("detail") : nullptr;
    if (!detail || !detail->is_string())
        return std::nullopt;
    const auto trimmed = trimmingWhiteSpace(std::string_view(detail->get_string()));
    if (trimmed.empty() || trimmed.starts_with(genericAudioFailure))
        return std::nullopt;
    return LogRedactor::text(trimmed);
}

boost::asio::awaitable<void> AgentTaskCaptureViewModel::processFinalAgentTaskAudio(std::string audioData)
{
    const auto self = shared_from_this();
    MultipartFormBody form(MultipartFormBody::freshBoundary());
    form.addFile("audio_file", "agentTask.wav", "audio/wav", audioData);
    audioData.clear();
    for (const auto& [name, value] : {std::pair{"agent_task_id", preGeneratedAgentTaskId},
                                      std::pair{"root_task_id", rootTaskId_},
                                      std::pair{"previous_task_id", previousTaskId_}}) {
        if (value)
            form.addField(name, *value);
    }
    if (const auto& model = selectedAgentTaskModelId.get(); model && !model->empty())
        form.addField("model_id", *model);
    if (const auto& paths = referencePaths.get(); !paths.empty())
        form.addField("reference_paths", withEscapedSlashes(pathStrings(paths)));

    APIRequest request;
    request.method = "POST";
    request.path = std::string(processAudioPath);
    request.headers.set("Content-Type", form.contentType());
    request.body = std::move(form).finish();
    request.timeout = audioUploadTimeout;
    request.waitsForBackend = false;

    std::exception_ptr failure;
    std::optional<APIResponse> answer;
    try {
        auto response = co_await api().send(std::move(request));
        answer = std::move(response);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        postProvisionalFailureNotification(
            "network_error",
            "Failed to deliver audio to backend: " + deliveryFailure(failure, "Invalid agentTask processing API URL"));
        co_return;
    }
    if (!isSuccess(answer->status)) {
        postProvisionalFailureNotification("http_error", refusalMessage(*answer));
        co_return;
    }
    const auto document = json::tryParse(answer->body);
    const auto* object = document ? document->if_object() : nullptr;
    if (!object)
        co_return;
    const auto* success = object->if_contains("success");
    const auto* processed = object->if_contains("processed");
    const bool refused = (success && success->is_bool() && !success->get_bool()) ||
                         (processed && processed->is_bool() && !processed->get_bool());
    if (!refused)
        co_return;
    const auto* text = object->if_contains("message");
    const std::string message = text && text->is_string() ? LogRedactor::text(text->get_string()) : "Audio could not be processed.";
    std::string lowered = message;
    std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    const char* reason = lowered.find("no speech") != std::string::npos ? "no_speech"
                         : lowered.find("cancel") != std::string::npos  ? "canceled"
                                                                         : "backend_failure";
    postProvisionalFailureNotification(reason, message);
}

boost::asio::awaitable<void> AgentTaskCaptureViewModel::submitTextPrompt(std::optional<std::string> modelId)
{
    const auto self = shared_from_this();
    const auto text = std::string(trimmingWhiteSpace(textPrompt.get()));
    if (text.empty())
        co_return;
    isSubmittingTextPrompt.set(true);
    statusMessage.set("Processing request...");

    boost::json::object body{{"agent_task", text}};
    if (preGeneratedAgentTaskId)
        body["agent_task_id"] = *preGeneratedAgentTaskId;
    if (rootTaskId_)
        body["root_task_id"] = *rootTaskId_;
    if (previousTaskId_)
        body["previous_task_id"] = *previousTaskId_;
    if (const auto& paths = referencePaths.get(); !paths.empty())
        body["reference_paths"] = pathStrings(paths);
    if (modelId && !modelId->empty())
        body["model_id"] = *modelId;

    std::string encoded;
    try {
        encoded = withEscapedSlashes(body);
    } catch (const std::exception& error) {
        isSubmittingTextPrompt.set(false);
        statusMessage.set(std::string("Error: ") + error.what());
        co_return;
    }
    auto request = APIRequest::json("POST", std::string(processTextPath), std::move(encoded), textRequestTimeout);
    request.waitsForBackend = false;
    // Not held by the model: the owner closes its window once the request is handed over.
    boost::asio::co_spawn(runtime::Runtime::current().mainExecutor(),
                          deliverTypedRequest(&api(), std::move(request), {preGeneratedAgentTaskId, rootTaskId_, previousTaskId_}),
                          boost::asio::detached);

    isSubmittingTextPrompt.set(false);
    statusMessage.set("Request submitted");
    hasCompleted = true;
    if (onCaptureComplete)
        onCaptureComplete();
}

} // namespace nuvlo
