// What happens to a finished draft besides refinement: hand editing, keeping it as a writing
// sample, and pasting it into the application the session started from.
#include "App/AssistantSession/AssistantSessionViewModel.h"
#include "App/AssistantSession/AssistantSessionWireRecords.h"
#include "Platform/JSON/Coding.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/URLEncoding.h"
#include "Support/MarkdownUtils.h"

namespace nuvlo {

void AssistantSessionViewModel::enterEditMode()
{
    if (assistantSessionStatus.get() != Status::completed)
        return;
    publish(isEditMode, true);
    publish(editableContent, assistantOutput.get());
}

void AssistantSessionViewModel::applyEdits()
{
    publish(assistantOutput, editableContent.get());
    publish(isEditMode, false);
}

void AssistantSessionViewModel::saveAsSample(std::optional<std::string> explicitContent)
{
    if (!sessionId || sampleSaved.get())
        return;
    publish(savingSample, true);
    std::optional<std::string> content;
    if (explicitContent && !explicitContent->empty())
        content = std::move(explicitContent);
    else if (isEditMode.get() && !editableContent.get().empty())
        content = editableContent.get();
    else if (!assistantOutput.get().empty())
        content = assistantOutput.get();
    tasks_.spawn("save writing sample", [](Weak weak, std::string id, std::optional<std::string> content) -> boost::asio::awaitable<void> {
        bool saved = false;
        try {
            auto self = weak.lock();
            if (!self)
                co_return;
            APIRequest request;
            request.method = "POST";
            request.path = "/assistant-sessions/" + URLEncoding::pathSegment(id) + "/save-sample";
            request.timeout = requestTimeout;
            request.waitsForBackend = false;
            request.headers.set("Content-Type", "application/json");
            if (content)
                request.body = json::encodeJSON(SaveSampleRequest{*content});
            auto& client = self->api();
            self.reset();
            const auto answer = co_await client.send(std::move(request));
            const auto response = json::decodeJSON<SaveSampleResponse>(answer.body);
            saved = answer.status == 200 && response.status == "saved";
        } catch (const std::exception&) {
            // A failed save shows nothing: the user may try again.
            saved = false;
        }
        if (auto self = weak.lock()) {
            if (saved)
                self->publish(self->sampleSaved, true);
            self->publish(self->savingSample, false);
        }
    }(weak_from_this(), *sessionId, std::move(content)));
}

boost::asio::awaitable<bool> AssistantSessionViewModel::performCompletionPaste(AssistantOutputPasteMode mode)
{
    auto self = shared_from_this();
    auto& workspace = *platform::environment().workspace;
    // The record taken at the start never learns that its application quit, nor that another took
    // its process identifier: the running list tells.
    const auto target = pasteSourceApplication ? workspace.runningInstance(*pasteSourceApplication) : std::nullopt;
    publish(pasteTargetApplicationName, pasteSourceApplication ? pasteSourceApplication->localizedName : std::nullopt);
    const auto frontmost = workspace.frontmostApplication();
    const int frontmostPid = frontmost ? frontmost->processIdentifier : 0;
    const auto ownPid = platform::environment().processInfo->processIdentifier();

    // A closed or cancelled session pastes nothing and shows no outcome.
    if (isCanceled)
        co_return false;
    if (assistantOutput.get().empty() || mode == AssistantOutputPasteMode::never) {
        publish(pasteOutcome, std::nullopt);
        co_return false;
    }
    if (mode == AssistantOutputPasteMode::automatic && pasteDecision != "insert") {
        publish(pasteOutcome, AssistantSessionPasteOutcome::shown);
        co_return false;
    }
    if (!target) {
        publish(pasteOutcome, AssistantSessionPasteOutcome::targetUnavailable);
        co_return false;
    }
    if (frontmostPid == 0) {
        publish(pasteOutcome, AssistantSessionPasteOutcome::switchedApps);
        co_return false;
    }
    if (!frontmost->isSameApplication(*target)) {
        if (frontmostPid != ownPid) {
            publish(pasteOutcome, AssistantSessionPasteOutcome::switchedApps);
            co_return false;
        }
        if (!co_await activateAndAwaitFrontmost(*target)) {
            publish(pasteOutcome, AssistantSessionPasteOutcome::targetUnavailable);
            co_return false;
        }
    }
    // The draft may have changed, or the session ended, during the wait.
    if (isCanceled)
        co_return false;
    const auto text = assistantOutput.get();
    if (text.empty()) {
        publish(pasteOutcome, std::nullopt);
        co_return false;
    }
    if (MarkdownUtils::containsMarkdown(text))
        pasteRichAssistantSession(text);
    else
        pasteAssistantSession(text);
    publish(pasteOutcome, AssistantSessionPasteOutcome::pasted);
    co_return true;
}

boost::asio::awaitable<bool> AssistantSessionViewModel::activateAndAwaitFrontmost(platform::RunningApplication application)
{
    auto& workspace = *platform::environment().workspace;
    const auto isFront = [&workspace, &application] { return workspace.isFrontmost(application); };
    auto [outcome, feed] = runtime::AsyncStream<bool>::make();
    // Listening before asking, so an activation that follows at once is not missed.
    auto activations = workspace.observeActivations([feed = feed, application](const platform::RunningApplication& activated) {
        if (activated.isSameApplication(application))
            feed->yield(true);
    });
    if (!workspace.activateApplication(application.processIdentifier))
        co_return false;
    if (isFront())
        co_return true;
    const auto timer = tasks_.spawn("paste target activation wait", [](auto feed) -> boost::asio::awaitable<void> {
        co_await runtime::sleepFor(activationWait);
        feed->yield(false);
    }(feed));
    const auto first = co_await outcome.next();
    tasks_.cancel(timer);
    activations = {};
    co_return (first && *first) || isFront();
}

} // namespace nuvlo
