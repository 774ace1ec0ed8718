// The answer of an instruction's upload turned into the session's state line by line, the
// reasoning-tag splitter it shares with refinement, and the paste and close after a draft.
#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "App/AssistantSession/AssistantSessionWireRecords.h"
#include "Models/SettingsResponse.h"
#include "Platform/JSON/Coding.h"
#include "Platform/Network/HttpResponse.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/APIClient.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

std::optional<AssistantStreamingChunk> decodedStreamingChunk(const std::string& line)
{
    try {
        return json::decodeJSON<AssistantStreamingChunk>(line);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void postHistoryUpdate() { platform::environment().notifications->post("AssistantOutputHistoryDidUpdate"); }

} // namespace

boost::asio::awaitable<AssistantSessionViewModel::AnswerEnd> AssistantSessionViewModel::readAnswerLines(
    net::HttpLineStream& stream, bool readsIterations)
{
    streamingState = AssistantStreamingState{};
    pasteDecision.reset();
    publish(pasteOutcome, std::nullopt);
    AnswerEnd end;
    while (auto line = co_await stream.lines.next()) {
        if (isCanceled) {
            end.cancelled = true;
            co_return end;
        }
        const auto chunk = decodedStreamingChunk(*line);
        if (!chunk)
            continue;
        if (chunk->stage == "transcribing") {
            publish(transcriptionStatus, Status::running);
            if (const auto& progress = chunk->progress) {
                publish(transcriptionProgressMessage, progress->message);
                publish(transcriptionProgressFraction, progress->stageProgress);
            }
            continue;
        }
        if (chunk->transcription) {
            end.latestTranscription = *chunk->transcription;
            publish(transcriptionText, end.latestTranscription);
            publish(transcriptionStatus, Status::completed);
            publish(transcriptionProgressMessage, std::nullopt);
            publish(transcriptionProgressFraction, std::nullopt);
        }
        if (readsIterations && chunk->iterationCount)
            publish(iterationCount, *chunk->iterationCount);
        if (chunk->assistantOutputToken)
            processStreamingToken(*chunk->assistantOutputToken, false);
        if (chunk->complete != true)
            continue;
        if (chunk->error && !chunk->error->empty()) {
            flushStreamingBuffer(true);
            publish(assistantSessionStatus, Status::failed);
            publish(errorMessage, chunk->error);
        } else {
            pasteDecision = chunk->pasteDecision;
            flushStreamingBuffer(true);
            publish(assistantSessionStatus, Status::completed);
            end.succeeded = true;
        }
        postHistoryUpdate();
        break;
    }
    if (!end.latestTranscription.empty())
        publish(transcriptionText, end.latestTranscription);
    co_return end;
}

boost::asio::awaitable<void> AssistantSessionViewModel::processStreamingResponse(net::HttpLineStream& stream)
{
    auto self = shared_from_this();
    const auto end = co_await readAnswerLines(stream, false);
    if (end.cancelled || assistantSessionStatus.get() == Status::failed)
        co_return;
    if (end.succeeded) {
        handleAutoActions();
        co_return;
    }
    publish(assistantSessionStatus, Status::failed);
    publish(errorMessage, "The response ended before completion.");
    postHistoryUpdate();
}

void AssistantSessionViewModel::processStreamingToken(std::string_view token, bool isFinal)
{
    if (!streamingState)
        return;
    streamingState->processToken(token, isFinal);
    updateUIFromStreamingState(isFinal);
}

void AssistantSessionViewModel::flushStreamingBuffer(bool isFinal)
{
    if (!streamingState)
        return;
    streamingState->flush();
    updateUIFromStreamingState(isFinal);
}

void AssistantSessionViewModel::updateUIFromStreamingState(bool isFinal)
{
    if (!streamingState)
        return;
    std::string content = streamingState->content;
    std::string thinking = streamingState->thinking;
    if (isFinal) {
        content = std::string(trimmingWhiteSpace(content));
        thinking = std::string(trimmingWhiteSpace(thinking));
    }
    publish(assistantOutput, std::move(content));
    publish(thinkingContent, thinking.empty() ? std::nullopt : std::optional(std::move(thinking)));
}

boost::asio::awaitable<std::optional<ReasoningSettingsModel>> AssistantSessionViewModel::fetchPasteSettings()
{
    std::optional<ReasoningSettingsModel> settings;
    try {
        const auto body = co_await api().get("/settings/models", false);
        settings = json::decodeJSON<ReasoningSettingsResponse>(body, json::KeyDecodingStrategy::convertFromSnakeCase).settings;
    } catch (const std::exception&) {
        settings.reset();
    }
    co_return settings;
}

void AssistantSessionViewModel::handleAutoActions()
{
    tasks_.spawn("assistant session paste and close", [](Weak weak) -> boost::asio::awaitable<void> {
        auto self = weak.lock();
        if (!self)
            co_return;
        const auto settings = co_await self->fetchPasteSettings();
        if (self->isCanceled)
            co_return;
        if (!settings) {
            self->publish(self->shouldPersistUI, true);
            co_return;
        }
        const bool pasted = co_await self->performCompletionPaste(settings->assistantOutputPasteMode);
        if (self->isCanceled)
            co_return;
        const bool closes = pasted && settings->closeAssistantSessionOnInsert;
        self->publish(self->shouldPersistUI, !closes);
        // Names its window: only this session's closes.
        if (closes)
            platform::environment().notifications->post("CloseAssistantSessionWidgetRequest", {}, self);
    }(weak_from_this()));
}

} // namespace nuvlo
