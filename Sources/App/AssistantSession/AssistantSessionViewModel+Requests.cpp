// The instruction's upload with its streamed answer, the session's deletion, and the wording of a
// refused exchange.
#include <boost/json/object.hpp>

#include "App/AssistantSession/AssistantSessionError.h"
#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Network/HttpResponse.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/AudioUpload/MultipartFormBody.h"
#include "Support/TextChecks.h"
#include "Support/UnicodeText.h"

namespace nuvlo {

namespace {

// The selection as the form's "text_selection" part; none without a selection or a JSON form.
std::optional<std::string> textSelectionPart(const std::optional<TextSelectionResult>& selection)
{
    if (!selection || !selection->hasSelection)
        return std::nullopt;
    try {
        return json::write(boost::json::object{{"has_selection", true},
                                               {"selected_text", selection->selectedText},
                                               {"containing_text", selection->containingText},
                                               {"application_name", selection->applicationName},
                                               {"confidence", selection->confidence}});
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void addModelPart(MultipartFormBody& form, const std::optional<std::string>& modelId)
{
    if (modelId && !modelId->empty())
        form.addField("model_id", *modelId);
}

} // namespace

boost::asio::awaitable<void> AssistantSessionViewModel::uploadAudioAndStreamAssistantSession(
    std::string sessionId, std::string audioData, std::optional<std::string> modelId)
{
    MultipartFormBody form(MultipartFormBody::freshBoundary());
    if (const auto selection = textSelectionPart(selectionContext.get()))
        form.addField("text_selection", *selection);
    addModelPart(form, modelId);
    auto contentType = form.contentType();
    auto body = std::move(form).finishWithFile("audio_file", "audio.wav", "audio/wav", audioData);
    co_await uploadInstruction(std::move(sessionId), std::move(contentType), std::move(body));
}

boost::asio::awaitable<void> AssistantSessionViewModel::uploadInstructionTextAndStreamAssistantSession(
    std::string sessionId, std::optional<std::string> instructionText, std::optional<std::string> modelId)
{
    MultipartFormBody form(MultipartFormBody::freshBoundary());
    if (const auto selection = textSelectionPart(selectionContext.get()))
        form.addField("text_selection", *selection);
    if (instructionText) {
        const auto trimmed = trimmingWhiteSpace(*instructionText);
        if (!trimmed.empty())
            form.addField("instruction_text", trimmed);
    }
    addModelPart(form, modelId);
    auto contentType = form.contentType();
    auto body = std::move(form).finish();
    co_await uploadInstruction(std::move(sessionId), std::move(contentType), std::move(body));
}

boost::asio::awaitable<void> AssistantSessionViewModel::uploadInstruction(std::string sessionId, std::string contentType,
                                                                          std::string body)
{
    auto self = shared_from_this();
    auto answer = streamInstructionAnswer(std::move(sessionId), std::move(contentType), std::move(body));
    co_await runCancellable(audioUploadTask_, "assistant session upload", std::move(answer));
}

boost::asio::awaitable<void> AssistantSessionViewModel::streamInstructionAnswer(std::string sessionId,
                                                                              std::string contentType, std::string body)
{
    auto self = shared_from_this();
    if (isCanceled)
        co_return;
    std::exception_ptr failure;
    try {
        APIRequest request;
        request.method = "POST";
        try {
            request.path = "/assistant-sessions/" + URLEncoding::pathSegment(sessionId) + "/process-input";
        } catch (const APIError&) {
            throw AssistantSessionError(400, "Invalid backend API URL");
        }
        request.timeout = uploadTimeout;
        request.waitsForBackend = false;
        request.headers.set("Accept", "application/x-ndjson");
        request.headers.set("Content-Type", contentType);
        request.body = std::move(body);
        auto stream = co_await api().streamLines(std::move(request));
        if (isCanceled)
            co_return;
        if (stream.status < 200 || stream.status > 299) {
            std::string firstLine = "HTTP " + std::to_string(stream.status);
            try {
                if (auto line = co_await stream.lines.next())
                    firstLine = std::move(*line);
            } catch (...) {
                if (runtime::isCancellation(std::current_exception()))
                    throw;
            }
            throw AssistantSessionError(stream.status, parseErrorMessage(firstLine, stream.status));
        }
        co_await processStreamingResponse(stream);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || isCanceled || runtime::isCancellation(failure))
        co_return;
    publish(assistantSessionStatus, Status::failed);
    publish(errorMessage, runtime::describeFailure(failure, "The upload failed."));
}

boost::asio::awaitable<void> AssistantSessionViewModel::cleanupBackendSession(std::string sessionId)
{
    APIRequest request;
    request.method = "DELETE";
    try {
        request.path = "/assistant-sessions/" + URLEncoding::pathSegment(sessionId);
    } catch (const APIError&) {
        co_return;
    }
    request.timeout = cleanupTimeout;
    request.waitsForBackend = false;
    try {
        co_await api().send(std::move(request));
    } catch (...) {
        // The backend forgets the session on its own; nothing to tell the user.
    }
}

std::string AssistantSessionViewModel::parseErrorMessage(std::string_view text, int statusCode)
{
    if (const auto parsed = json::tryParse(text); parsed && parsed->is_object()) {
        if (const auto* error = parsed->get_object().if_contains("error"); error && error->is_string()) {
            const std::string message(error->get_string());
            const auto lower = lowercased(message);
            const auto names = [&lower](std::string_view word) { return lower.find(word) != std::string::npos; };
            if (names("invalid") && names("token"))
                return "Authentication failed. Please log out and log back in.";
            if (names("expired") && names("token"))
                return "Your session has expired. Please log out and log back in.";
            return message;
        }
    }
    if (statusCode == 401)
        return "Authentication failed. Please log out and log back in.";
    if (statusCode == 404)
        return "Service not found. Please try again.";
    if (statusCode >= 500 && statusCode <= 599)
        return "Server error. Please try again in a moment.";
    return "Request failed with status " + std::to_string(statusCode) + ". Please try again.";
}

} // namespace nuvlo
