// Further instructions on a finished draft, spoken or typed: the backend refines the draft it
// holds for the session and streams the new one in its place.
#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "Platform/Network/HttpResponse.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/AudioUpload/MultipartFormBody.h"
#include "Support/TextChecks.h"
#include "Support/UUIDText.h"

namespace nuvlo {

namespace {

constexpr std::string_view refinementStreamFailure = "Failed to process refinement stream: ";

} // namespace

void AssistantSessionViewModel::handleError(std::string message)
{
    publish(errorMessage, std::move(message));
    publish(transcriptionStatus, Status::failed);
    publish(assistantSessionStatus, Status::failed);
}

void AssistantSessionViewModel::enterRefinementMode()
{
    if (assistantSessionStatus.get() != Status::completed)
        return;
    publish(isRefinementMode, true);
    publish(showRefinementIndicator, true);
    publish(transcriptionStatus, Status::idle);
    publish(assistantSessionStatus, Status::idle);
    publish(errorMessage, std::nullopt);
}

boost::asio::awaitable<void> AssistantSessionViewModel::startRefinementRecording()
{
    if (!isRefinementMode.get())
        co_return;
    auto self = shared_from_this();
    publish(transcriptionStatus, Status::running);
    std::exception_ptr failure;
    try {
        co_await audioCaptureService_->startRecording(std::nullopt);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        publish(isRecording, true);
        co_return;
    }
    // Dropped when the user has meanwhile discarded the recording for typing.
    if (transcriptionStatus.get() == Status::running)
        handleError("Failed to start refinement recording: " + runtime::describeFailure(failure, "unknown error"));
}

void AssistantSessionViewModel::discardRefinementRecordingForTypedInput()
{
    if (!isRefinementMode.get())
        return;
    if (!isRecording.get() && transcriptionStatus.get() != Status::running)
        return;
    publish(transcriptionStatus, Status::idle);
    audioCaptureService_->stopRecording(false, std::string(flowContext), std::nullopt);
    audioCaptureService_->clearRecordingData();
    publish(isRecording, false);
    publish(audioLevel, 0.0f);
}

boost::asio::awaitable<void> AssistantSessionViewModel::processRefinementText(std::string text)
{
    const std::string trimmed(trimmingWhiteSpace(text));
    if (trimmed.empty()) {
        handleError("Refinement requires a non-empty instruction");
        co_return;
    }
    if (!sessionId) {
        handleError("No session available for refinement");
        co_return;
    }
    publish(transcriptionStatus, Status::completed);
    publish(assistantSessionStatus, Status::running);
    co_await processRefinementStreamDirectly(trimmed);
}

boost::asio::awaitable<void> AssistantSessionViewModel::processRefinementAudio()
{
    if (!sessionId || audioCaptureService_->recordingData().empty()) {
        handleError("No audio data available for refinement");
        co_return;
    }
    publish(transcriptionStatus, Status::completed);
    publish(assistantSessionStatus, Status::running);
    co_await processRefinementStreamDirectly(std::nullopt);
}

boost::asio::awaitable<void> AssistantSessionViewModel::processRefinementStreamDirectly(std::optional<std::string> instructionText)
{
    auto self = shared_from_this();
    if (!sessionId) {
        handleError("No session ID available for refinement streaming");
        co_return;
    }
    auto recording = audioCaptureService_->recordingData();
    if (!instructionText && recording.empty()) {
        handleError("No instruction or audio data available for refinement streaming");
        co_return;
    }
    MultipartFormBody form(newUUIDText());
    // An instruction wins over a leftover recording.
    if (instructionText)
        form.addField("instruction_text", *instructionText);
    else
        form.addFile("audio_file", "refinement_audio.wav", "audio/wav", recording);
    if (const auto& model = selectedModelId.get(); model && !model->empty())
        form.addField("model_id", *model);

    APIRequest request;
    request.method = "POST";
    request.timeout = requestTimeout;
    request.waitsForBackend = false;
    request.headers.set("Accept", "application/x-ndjson");
    request.headers.set("Content-Type", form.contentType());
    request.body = std::move(form).finish();

    // What the draft was before: a refinement that fails puts it back.
    const auto previousDraft = assistantOutput.get();
    const auto previousThinking = thinkingContent.get();
    std::exception_ptr failure;
    try {
        request.path = "/assistant-sessions/" + URLEncoding::pathSegment(*sessionId) + "/refine";
        // The status is not looked at: whatever comes back is read as the answer.
        auto stream = co_await api().streamLines(std::move(request));
        co_await readRefinementAnswer(stream);
    } catch (...) {
        failure = std::current_exception();
    }
    // An ended session's refinement changes nothing.
    if (isCanceled)
        co_return;
    if (failure)
        handleError(std::string(refinementStreamFailure) + runtime::describeFailure(failure, "unknown error"));
    if (assistantSessionStatus.get() == Status::failed) {
        publish(assistantOutput, previousDraft);
        publish(thinkingContent, previousThinking);
    }
}

boost::asio::awaitable<void> AssistantSessionViewModel::readRefinementAnswer(net::HttpLineStream& stream)
{
    const auto end = co_await readAnswerLines(stream, true);
    if (end.cancelled || assistantSessionStatus.get() == Status::failed)
        co_return;
    if (!end.succeeded) {
        publish(assistantSessionStatus, Status::failed);
        publish(errorMessage, "The refinement ended before completion.");
        platform::environment().notifications->post("AssistantOutputHistoryDidUpdate");
        co_return;
    }
    tasks_.spawn("assistant session refinement paste", [](Weak weak) -> boost::asio::awaitable<void> {
        auto self = weak.lock();
        if (!self)
            co_return;
        if (const auto settings = co_await self->fetchPasteSettings())
            co_await self->performCompletionPaste(settings->assistantOutputPasteMode);
    }(weak_from_this()));
}

} // namespace nuvlo
