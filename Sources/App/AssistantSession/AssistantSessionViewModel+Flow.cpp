// The road of a session from its start to the instruction's upload: the two start paths, the
// commit wait, switching between speaking and typing, stopping and cancelling.
#include "App/AssistantSession/AssistantSessionError.h"
#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "App/AssistantSession/AssistantSessionWireRecords.h"
#include "Platform/JSON/Coding.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Network/HttpResponse.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/TextSelection/TextSelectionService.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

bool isSuccessStatus(int status) { return status >= 200 && status <= 299; }

std::optional<std::string> trimmedOrNone(std::string_view text)
{
    const auto trimmed = trimmingWhiteSpace(text);
    return trimmed.empty() ? std::nullopt : std::optional<std::string>(trimmed);
}

APIRequest sessionStartRequest(std::string path, std::string body)
{
    auto request = APIRequest::json("POST", std::move(path), std::move(body), AssistantSessionViewModel::requestTimeout);
    request.waitsForBackend = false;
    return request;
}

// The lines of a start request's answer; an unbuildable URL and a refused request fail in the
// session's own words.
boost::asio::awaitable<net::HttpLineStream> openStartStream(APIClient& client, APIRequest request,
                                                            const char* invalidURLMessage, const char* refusedPrefix)
{
    std::optional<net::HttpLineStream> stream;
    try {
        stream = co_await client.streamLines(std::move(request));
    } catch (const APIError& error) {
        if (error.kind() != APIError::Kind::invalidURL)
            throw;
        throw AssistantSessionError(400, invalidURLMessage);
    }
    if (!isSuccessStatus(stream->status))
        throw AssistantSessionError(stream->status, refusedPrefix + std::to_string(stream->status));
    co_return std::move(*stream);
}

} // namespace

boost::asio::awaitable<void> AssistantSessionViewModel::startAssistantSessionFlow(
    std::string activityImagePath, std::optional<TextSelectionResult> preDetectedSelection)
{
    // A cancelled session never starts again.
    if (isCanceled)
        co_return;
    auto self = shared_from_this();
    publish(ocrStatus, Status::idle);
    publish(transcriptionStatus, Status::idle);
    publish(assistantSessionStatus, Status::idle);
    publish(errorMessage, std::nullopt);
    publish(combinedResult, "");
    publish(assistantOutput, "");
    publish(transcriptionText, "");
    publish(thinkingContent, std::nullopt);
    publish(ocrText, std::nullopt);
    sessionId.reset();
    publish(sampleSaved, false);
    publish(savingSample, false);
    publish(typedInstruction, "");
    publish(typedInputSubmissionRequested, false);
    publish(inputCommitted, false);

    if (!preDetectedSelection) {
        TextSelectionService service;
        preDetectedSelection = co_await service.detectTextSelection();
    }
    publish(selectionContext, preDetectedSelection);
    publish(hasTextSelection, preDetectedSelection->hasSelection);
    publish(ocrStatus, Status::running);
    publish(transcriptionStatus, Status::running);

    auto startStream = runStartStream(activityImagePath);
    co_await runCancellable(ocrStreamingTask_, "assistant session start stream", std::move(startStream));
    if (isCanceled)
        co_return;
    co_await awaitInputCommit();
    publish(transcriptionStatus, Status::completed);
    if (isCanceled)
        co_return;
    if (!sessionId) {
        publish(assistantSessionStatus, Status::failed);
        publish(errorMessage, "No session ID available for this upload.");
        co_return;
    }
    publish(assistantSessionStatus, Status::running);
    const auto id = *sessionId;
    auto model = selectedModelId.get();
    if (inputMode.get() == AssistantSessionInputMode::type) {
        auto instruction = trimmedOrNone(typedInstruction.get());
        co_await uploadInstructionTextAndStreamAssistantSession(id, std::move(instruction), std::move(model));
        co_return;
    }
    auto recording = audioCaptureService_->recordingData();
    if (recording.empty()) {
        if (!isCanceled) {
            publish(assistantSessionStatus, Status::failed);
            publish(errorMessage, "No audio was recorded.");
        }
        co_return;
    }
    co_await uploadAudioAndStreamAssistantSession(id, std::move(recording), std::move(model));
}

boost::asio::awaitable<void> AssistantSessionViewModel::runStartStream(std::string activityImagePath)
{
    auto self = shared_from_this();
    std::exception_ptr failure;
    try {
        auto request = sessionStartRequest("/assistant-sessions/start",
                                           json::encodeJSON(AssistantSessionStartRequest{activityImagePath}));
        auto stream = co_await openStartStream(api(), std::move(request), "Invalid backend OCR API URL",
                                               "Backend OCR API error: HTTP ");
        bool first = true;
        while (auto line = co_await stream.lines.next()) {
            if (isCanceled)
                co_return;
            const auto chunk = json::decodeJSON<AssistantSessionStartChunk>(*line);
            if (std::exchange(first, false)) {
                sessionId = chunk.sessionId;
                if (inputMode.get() == AssistantSessionInputMode::speak)
                    startMicrophoneForInstruction();
            }
            if (!chunk.ocrText)
                continue;
            publish(ocrText, chunk.ocrText);
            publish(ocrStatus, Status::completed);
            co_return;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || runtime::isCancellation(failure) || isCanceled)
        co_return;
    publish(ocrStatus, Status::failed);
    publish(errorMessage, runtime::describeFailure(failure, "The session could not start."));
    publish(assistantSessionStatus, Status::failed);
}

void AssistantSessionViewModel::startMicrophoneForInstruction()
{
    tasks_.spawn("assistant session microphone", [](Weak weak) -> boost::asio::awaitable<void> {
        std::shared_ptr<AudioCaptureService> capture;
        if (auto self = weak.lock(); self && !self->isCanceled)
            capture = self->audioCaptureService_;
        if (!capture)
            co_return;
        std::exception_ptr failure;
        try {
            std::optional<std::string> context(flowContext);
            co_await capture->startRecording(std::move(context));
        } catch (...) {
            failure = std::current_exception();
        }
        auto self = weak.lock();
        if (!failure || !self || self->isCanceled || runtime::isCancellation(failure))
            co_return;
        self->publish(self->transcriptionStatus, Status::failed);
        self->publish(self->errorMessage, "Failed to start recording: " + runtime::describeFailure(failure, "unknown error"));
    }(weak_from_this()));
}

boost::asio::awaitable<void> AssistantSessionViewModel::awaitInputCommit()
{
    if (inputCommitted.get()) {
        publish(inputCommitted, false);
        co_return;
    }
    auto self = shared_from_this();
    auto [values, feed] = runtime::AsyncStream<bool>::make();
    auto following = inputCommitted.subscribe([feed = feed](const bool& committed) { feed->yield(committed); });
    wakeCommitWait_ = [feed = feed] { feed->yield(false); };
    while (true) {
        const auto value = co_await values.next();
        if (!value || isCanceled)
            break;
        if (*value) {
            following = {};
            publish(inputCommitted, false);
            break;
        }
    }
    wakeCommitWait_ = nullptr;
}

boost::asio::awaitable<void> AssistantSessionViewModel::startAssistantSessionFlowFromSetup(std::string instruction,
                                                                                         std::string contextText,
                                                                                         std::optional<std::string> modelId)
{
    auto self = shared_from_this();
    isCanceled = false;
    publish(ocrText, contextText);
    publish(ocrStatus, Status::completed);
    publish(transcriptionStatus, Status::completed);
    publish(inputMode, AssistantSessionInputMode::type);
    publish(typedInstruction, instruction);
    publish(typedInputSubmissionRequested, true);
    publish(inputCommitted, true);
    publish(selectedModelId, modelId);
    publish(errorMessage, std::nullopt);
    publish(combinedResult, "");
    publish(assistantOutput, "");
    publish(thinkingContent, std::nullopt);

    std::string id;
    std::exception_ptr failure;
    try {
        id = co_await startSessionFromText(contextText);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        publish(assistantSessionStatus, Status::failed);
        publish(errorMessage, "Failed to start session: " + runtime::describeFailure(failure, "unknown error"));
        co_return;
    }
    sessionId = id;
    publish(assistantSessionStatus, Status::running);
    co_await uploadInstructionTextAndStreamAssistantSession(id, trimmedOrNone(instruction), std::move(modelId));
}

boost::asio::awaitable<std::string> AssistantSessionViewModel::startSessionFromText(std::string contextText)
{
    auto request = sessionStartRequest("/assistant-sessions/start_from_text",
                                       json::encodeJSON(AssistantSessionStartFromTextRequest{contextText}));
    request.headers.set("Accept", "application/x-ndjson");
    auto stream = co_await openStartStream(api(), std::move(request), "Invalid /assistant-sessions/start_from_text URL",
                                           "start_from_text returned HTTP ");
    while (auto line = co_await stream.lines.next()) {
        const auto trimmed = trimmingWhiteSpace(*line);
        if (trimmed.empty())
            continue;
        const auto chunk = json::decodeJSON<AssistantSessionStartChunk>(trimmed);
        if (chunk.error && !chunk.error->empty())
            throw AssistantSessionError(500, *chunk.error);
        co_return chunk.sessionId;
    }
    throw AssistantSessionError(500, "start_from_text closed before returning a session id");
}

boost::asio::awaitable<void> AssistantSessionViewModel::switchInputMode(AssistantSessionInputMode mode)
{
    if (inputCommitted.get() || mode == inputMode.get())
        co_return;
    auto self = shared_from_this();
    if (mode == AssistantSessionInputMode::type) {
        audioCaptureService_->stopRecording(false, std::string(flowContext), std::nullopt);
        audioCaptureService_->clearRecordingData();
        publish(isRecording, false);
        publish(audioLevel, 0.0f);
        publish(transcriptionText, "");
        if (transcriptionStatus.get() == Status::running)
            publish(transcriptionStatus, Status::idle);
        publish(inputMode, mode);
        publish(typedInstruction, "");
        publish(typedInputSubmissionRequested, false);
        applyModalityResize();
        co_return;
    }
    publish(inputMode, mode);
    publish(typedInstruction, "");
    publish(typedInputSubmissionRequested, false);
    if (!sessionId) {
        // The start stream starts the microphone once the session id arrives.
        publish(transcriptionStatus, Status::running);
        applyModalityResize();
        co_return;
    }
    std::exception_ptr failure;
    try {
        std::optional<std::string> context(flowContext);
        co_await audioCaptureService_->startRecording(std::move(context));
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure) {
        publish(transcriptionStatus, Status::running);
    } else if (!isCanceled) {
        publish(transcriptionStatus, Status::failed);
        publish(errorMessage, "Failed to start recording: " + runtime::describeFailure(failure, "unknown error"));
    }
    applyModalityResize();
}

void AssistantSessionViewModel::applyModalityResize()
{
    const auto size = idealWindowSizeForCurrentModality();
    currentIdealWidgetWidth = size.first;
    currentIdealWidgetHeight = size.second;
    sendSize(size);
}

void AssistantSessionViewModel::stopRecording()
{
    audioCaptureService_->stopRecording(true, std::string(flowContext), std::nullopt);
    if (!isRefinementMode.get()) {
        publish(inputCommitted, true);
        return;
    }
    tasks_.spawn("assistant session spoken refinement", [](Weak weak) -> boost::asio::awaitable<void> {
        if (auto self = weak.lock())
            co_await self->processRefinementAudio();
    }(weak_from_this()));
}

void AssistantSessionViewModel::cancelOperation()
{
    isCanceled = true;
    tasks_.cancel(std::exchange(ocrStreamingTask_, 0));
    tasks_.cancel(std::exchange(audioUploadTask_, 0));
    if (wakeCommitWait_)
        wakeCommitWait_();
    if (isRecording.get())
        audioCaptureService_->stopRecording(false, std::nullopt, std::nullopt);
    tasks_.cancel(std::exchange(timerTask_, 0));
    if (sessionId) {
        tasks_.spawn("assistant session clean-up", [](Weak weak, std::string id) -> boost::asio::awaitable<void> {
            if (auto self = weak.lock())
                co_await self->cleanupBackendSession(std::move(id));
        }(weak_from_this(), *sessionId));
    }
    publish(ocrStatus, Status::failed);
    publish(transcriptionStatus, Status::failed);
    publish(assistantSessionStatus, Status::failed);
    publish(errorMessage, "Operation canceled by user");
    publish(transcriptionText, "");
    publish(assistantOutput, "");
    publish(thinkingContent, std::nullopt);
    publish(ocrText, std::nullopt);
    sessionId.reset();
    platform::environment().notifications->post("CloseAssistantSessionWidgetRequest", {}, weak_from_this());
}

void AssistantSessionViewModel::endWithWindow()
{
    isCanceled = true;
    tasks_.cancel(std::exchange(ocrStreamingTask_, 0));
    tasks_.cancel(std::exchange(audioUploadTask_, 0));
    if (wakeCommitWait_)
        wakeCommitWait_();
    tasks_.cancel(std::exchange(timerTask_, 0));
}

boost::asio::awaitable<void> AssistantSessionViewModel::settled() { co_await tasks_.join(); }

AssistantSessionViewModel::Size AssistantSessionViewModel::idealWindowSizeForCurrentModality() const
{
    // The typed form needs room for its text field until it is submitted.
    return inputMode.get() == AssistantSessionInputMode::type && !inputCommitted.get() ? Size{550, 420} : Size{260, 120};
}

} // namespace nuvlo
