#include <gtest/gtest.h>

#include "App/AssistantSession/AssistantSessionTest.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Status = AssistantSessionStatus;

class AssistantSessionFlow : public AssistantSessionTest {
protected:
    // The boundary the request's Content-Type names.
    static std::string boundaryOf(const RecordedRequest& request)
    {
        const auto type = request.headers.get("Content-Type").value_or("");
        const auto at = type.find("boundary=");
        return at == std::string::npos ? "" : type.substr(at + 9);
    }
};

TEST_F(AssistantSessionFlow, ASpokenInstructionFromAScreenshotIsUploadedStreamedSplitAndPasted)
{
    modelSettings("auto", true);
    backend->script("POST", "/assistant-sessions/start",
                    {ScriptedAnswer::inPieces({line(R"({"session_id":"s-1"})"),
                                               line(R"({"session_id":"s-1","ocr_text":"Dear team"})")},
                                              2s)});
    backend->script("POST", "/assistant-sessions/{id}/process-input",
                    {ScriptedAnswer::inPieces({line(R"({"transcription":"make it warm"})"),
                                               line(R"({"assistant_output_token":"Hi <thi"})"),
                                               line(R"({"assistant_output_token":"nk>plan</think>there"})"),
                                               line(R"({"complete":true,"paste_decision":"insert"})")},
                                              1s)});
    makeModel();
    std::vector<std::string> drafts;
    auto followDrafts = model->assistantOutput.subscribeToChanges([&drafts](const std::string& draft) { drafts.push_back(draft); });
    TextSelectionResult selection;
    selection.hasSelection = true;
    selection.selectedText = "Hi";
    selection.containingText = "Hi all";
    selection.applicationName = "Mail";
    selection.confidence = 0.5;

    StartedTask<void> flow(model->startAssistantSessionFlow("/tmp/window.png", selection));
    ASSERT_TRUE(env.runUntil([&] { return model->sessionId == "s-1" && backend->pendingDelays() == 1; }));
    // The first line carries only the session id: the microphone starts before the text arrives.
    speak();
    ASSERT_TRUE(model->isRecording.get());
    EXPECT_EQ(model->ocrStatus.get(), Status::running);
    model->stopRecording();
    EXPECT_FALSE(model->isRecording.get());
    const auto recording = model->audioCaptureService()->recordingData();
    ASSERT_FALSE(recording.empty());

    // The commit made meanwhile is kept: the text arrives and the upload follows at once.
    env.fastForwardBy(2s);
    ASSERT_TRUE(env.runUntil([&] { return model->transcriptionText.get() == "make it warm" && backend->pendingDelays() == 1; }));
    EXPECT_EQ(model->ocrText.get(), "Dear team");
    EXPECT_EQ(model->ocrStatus.get(), Status::completed);
    EXPECT_EQ(model->transcriptionStatus.get(), Status::completed);
    env.fastForwardBy(1s);
    ASSERT_TRUE(env.runUntil([&] { return model->assistantOutput.get() == "H" && backend->pendingDelays() == 1; }));
    env.fastForwardBy(1s);
    ASSERT_TRUE(env.runUntil([&] { return model->thinkingContent.get() == "plan" && backend->pendingDelays() == 1; }));
    // Mid-stream after both tokens: the tag is found across them and its pieces never show.
    EXPECT_EQ(model->assistantOutput.get(), "Hi ");
    EXPECT_EQ(model->assistantSessionStatus.get(), Status::running);
    env.fastForwardBy(1s);
    ASSERT_TRUE(env.runUntil([&] { return flow.done() && model->pasteOutcome.get().has_value(); }));
    EXPECT_EQ(model->assistantOutput.get(), "Hi there");
    EXPECT_EQ(model->transcriptionText.get(), "make it warm");
    EXPECT_EQ(model->assistantSessionStatus.get(), Status::completed);
    for (const auto& draft : drafts)
        EXPECT_EQ(draft.find('<'), std::string::npos) << draft;

    const auto starts = requestsTo("/assistant-sessions/start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].body, R"({"image_path":"/tmp/window.png"})");
    const auto uploads = requestsTo("/assistant-sessions/s-1/process-input");
    ASSERT_EQ(uploads.size(), 1u);
    const auto boundary = boundaryOf(uploads[0]);
    EXPECT_EQ(boundary.rfind("Boundary-", 0), 0u);
    EXPECT_EQ(boundary.size(), 9u + 36u);
    EXPECT_EQ(uploads[0].headers.get("Accept"), "application/x-ndjson");
    const auto delimiter = "--" + boundary + "\r\n";
    EXPECT_EQ(uploads[0].body,
              delimiter + "Content-Disposition: form-data; name=\"text_selection\"\r\n\r\n" +
                  R"({"has_selection":true,"selected_text":"Hi","containing_text":"Hi all","application_name":"Mail","confidence":0.5})" +
                  "\r\n" + delimiter +
                  "Content-Disposition: form-data; name=\"audio_file\"; filename=\"audio.wav\"\r\nContent-Type: audio/wav\r\n\r\n" +
                  recording + "\r\n--" + boundary + "--\r\n");

    // Mode "auto" with the decision "insert", the target in front, close on insert.
    EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "Hi there");
    EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::rtf), std::nullopt);
    const auto& posted = platform->keyEvents->postedEvents();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].event.type, platform::KeyEventType::keyDown);
    EXPECT_EQ(posted[1].event.type, platform::KeyEventType::keyUp);
    for (const auto& event : posted) {
        EXPECT_EQ(event.event.keyCode, 9);
        EXPECT_EQ(std::uint32_t(event.event.modifiers), 0x100000u);
        EXPECT_EQ(event.tap, platform::EventTap::annotatedSession);
    }
    EXPECT_EQ(model->pasteOutcome.get(), AssistantSessionPasteOutcome::pasted);
    EXPECT_EQ(model->pasteTargetApplicationName.get(), "Notes");
    EXPECT_FALSE(model->shouldPersistUI.get());
    EXPECT_EQ(notificationCount("CloseAssistantSessionWidgetRequest"), 1);
    EXPECT_EQ(notificationCount("AssistantOutputHistoryDidUpdate"), 1);
}

TEST_F(AssistantSessionFlow, CancellingWhileTheAnswerStreamsDeletesTheSessionOnceAndIgnoresLaterLines)
{
    modelSettings("always", false);
    backend->script("POST", "/assistant-sessions/start", {ScriptedAnswer::json(200, R"({"session_id":"s-2","ocr_text":"ctx"})")});
    backend->script("POST", "/assistant-sessions/{id}/process-input",
                    {ScriptedAnswer::inPieces({line(R"({"assistant_output_token":"First words of it "})"),
                                               line(R"({"assistant_output_token":"more"})"),
                                               line(R"({"complete":true})")},
                                              5s)});
    backend->script("DELETE", "/assistant-sessions/{id}", {ScriptedAnswer::json(200, "{}")});
    makeModel();
    model->publish(model->inputMode, AssistantSessionInputMode::type);
    StartedTask<void> flow(model->startAssistantSessionFlow("/tmp/w.png", TextSelectionResult{}));
    drive();
    model->publish(model->typedInstruction, "shorter");
    model->publish(model->inputCommitted, true);
    ASSERT_TRUE(env.runUntil([&] { return model->assistantOutput.get() == "First words " && backend->pendingDelays() == 1; }));

    model->cancelOperation();
    drive(20s, 500ms);
    EXPECT_TRUE(flow.done());
    EXPECT_EQ(requestsTo("/assistant-sessions/s-2").size(), 1u);
    EXPECT_EQ(requestsTo("/assistant-sessions/s-2")[0].method, "DELETE");
    for (const auto status : {model->ocrStatus.get(), model->transcriptionStatus.get(), model->assistantSessionStatus.get()})
        EXPECT_EQ(status, Status::failed);
    EXPECT_EQ(model->errorMessage.get(), "Operation canceled by user");
    EXPECT_EQ(model->assistantOutput.get(), "");
    EXPECT_EQ(model->sessionId, std::nullopt);
    EXPECT_EQ(notificationCount("CloseAssistantSessionWidgetRequest"), 1);
    EXPECT_EQ(notificationCount("AssistantOutputHistoryDidUpdate"), 0);
    EXPECT_TRUE(platform->keyEvents->postedEvents().empty());
    // A cancelled session never starts again.
    StartedTask<void> again(model->startAssistantSessionFlow("/tmp/w.png", TextSelectionResult{}));
    drive();
    EXPECT_TRUE(again.done());
    EXPECT_EQ(requestsTo("/assistant-sessions/start").size(), 1u);
}

TEST_F(AssistantSessionFlow, ASessionIdIsOneSegmentOfEveryPath)
{
    backend->script("POST", "/assistant-sessions/{id}/process-input", {ScriptedAnswer::json(200, line(R"({"complete":true})"))});
    backend->script("DELETE", "/assistant-sessions/{id}", {ScriptedAnswer::json(200, "{}")});
    makeModel();
    run(model->uploadInstructionTextAndStreamAssistantSession("a/b", "go", std::nullopt));
    const auto sent = requestsTo("/assistant-sessions/a%2Fb/process-input");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].parameters.at("id"), "a/b");

    const auto before = backend->requestCount();
    run(model->uploadInstructionTextAndStreamAssistantSession("..", "go", std::nullopt));
    EXPECT_EQ(model->assistantSessionStatus.get(), Status::failed);
    EXPECT_EQ(model->errorMessage.get(), "Invalid backend API URL");
    run(model->cleanupBackendSession(".."));
    EXPECT_EQ(backend->requestCount(), before);
    run(model->cleanupBackendSession("a?b"));
    EXPECT_EQ(requestsTo("/assistant-sessions/a%3Fb").size(), 1u);
}

TEST_F(AssistantSessionFlow, RefusedExchangesAreWordedByTheirFirstBodyLineOrStatus)
{
    struct Case {
        std::string text;
        int status;
        std::string message;
    };
    const std::vector<Case> cases{
        {R"({"error":"Invalid TOKEN given"})", 401, "Authentication failed. Please log out and log back in."},
        {R"({"error":"token has EXPIRED"})", 400, "Your session has expired. Please log out and log back in."},
        {R"({"error":"Quota Reached"})", 400, "Quota Reached"},
        {R"({"error":5})", 404, "Service not found. Please try again."},
        {"not json", 401, "Authentication failed. Please log out and log back in."},
        {"[]", 503, "Server error. Please try again in a moment."},
        {"", 409, "Request failed with status 409. Please try again."},
        {"HTTP 599", 599, "Server error. Please try again in a moment."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AssistantSessionViewModel::parseErrorMessage(c.text, c.status), c.message) << c.text;

    // Only the first line of an error body counts.
    backend->script("POST", "/assistant-sessions/{id}/process-input",
                    {ScriptedAnswer::text(400, "{\"error\":\"Bad model\"}\nnot json\n")});
    makeModel();
    run(model->uploadInstructionTextAndStreamAssistantSession("s", std::nullopt, std::nullopt));
    EXPECT_EQ(model->errorMessage.get(), "Bad model");
    EXPECT_EQ(model->assistantSessionStatus.get(), Status::failed);
}

TEST_F(AssistantSessionFlow, AGivenTextStartFailsWithItsReason)
{
    struct Case {
        ScriptedAnswer answer;
        std::string message;
    };
    std::vector<Case> cases;
    cases.push_back({ScriptedAnswer::json(502, "{}"), "Failed to start session: start_from_text returned HTTP 502"});
    cases.push_back({ScriptedAnswer::json(200, "\n  \n" + line(R"({"session_id":"x","error":"No model loaded"})")),
                     "Failed to start session: No model loaded"});
    cases.push_back({ScriptedAnswer::json(200, "\n\n"), "Failed to start session: start_from_text closed before returning a session id"});
    for (auto& c : cases) {
        backend->script("POST", "/assistant-sessions/start_from_text", {c.answer});
        makeModel();
        run(model->startAssistantSessionFlowFromSetup("Reply", "Context", "m-1"));
        EXPECT_EQ(model->errorMessage.get(), c.message);
        EXPECT_EQ(model->assistantSessionStatus.get(), Status::failed);
    }
    backend->script("POST", "/assistant-sessions/start_from_text", {ScriptedAnswer::json(200, line(R"({"session_id":5})"))});
    makeModel();
    run(model->startAssistantSessionFlowFromSetup("Reply", "Context", std::nullopt));
    EXPECT_EQ(model->errorMessage.get().value_or("").rfind("Failed to start session: ", 0), 0u);
    EXPECT_NE(model->errorMessage.get().value_or("").find("session_id"), std::string::npos);

    // A start that works sends the context, then the typed instruction with the model.
    backend->script("POST", "/assistant-sessions/start_from_text", {ScriptedAnswer::json(200, line(R"({"session_id":"t-1"})"))});
    backend->script("POST", "/assistant-sessions/{id}/process-input", {ScriptedAnswer::json(200, line(R"({"complete":true})"))});
    makeModel();
    run(model->startAssistantSessionFlowFromSetup("  Reply  ", "Context", "m-1"));
    EXPECT_EQ(requestsTo("/assistant-sessions/start_from_text").back().body, R"({"context_text":"Context"})");
    const auto upload = requestsTo("/assistant-sessions/t-1/process-input");
    ASSERT_EQ(upload.size(), 1u);
    const auto boundary = boundaryOf(upload[0]);
    EXPECT_EQ(upload[0].body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"instruction_text\"\r\n\r\nReply\r\n--" +
                                  boundary + "\r\nContent-Disposition: form-data; name=\"model_id\"\r\n\r\nm-1\r\n--" + boundary +
                                  "--\r\n");
}

TEST_F(AssistantSessionFlow, AnAnswerThatEndsEarlyOrFailsInItsLastLineFails)
{
    struct Case {
        std::string body;
        Status status;
        std::string message;
    };
    const std::vector<Case> cases{
        {line(R"({"assistant_output_token":"Hello"})"), Status::failed, "The response ended before completion."},
        {line("not json") + line(R"({"complete":true,"error":"Model crashed"})"), Status::failed, "Model crashed"},
        {line(R"({"complete":true,"error":""})"), Status::completed, ""},
        {line(R"({"stage":"transcribing","complete":true,"progress":{"message":"1/2","stage_progress":0.5}})"), Status::failed,
         "The response ended before completion."},
    };
    modelSettings("never", true);
    for (const auto& c : cases) {
        backend->script("POST", "/assistant-sessions/{id}/process-input", {ScriptedAnswer::json(200, c.body)});
        makeModel();
        run(model->uploadInstructionTextAndStreamAssistantSession("s", std::nullopt, std::nullopt));
        drive();
        EXPECT_EQ(model->assistantSessionStatus.get(), c.status) << c.body;
        EXPECT_EQ(model->errorMessage.get().value_or(""), c.message) << c.body;
    }
    EXPECT_EQ(model->transcriptionProgressMessage.get(), "1/2");
    EXPECT_EQ(model->transcriptionProgressFraction.get(), 0.5);
}

} // namespace
} // namespace nuvlo::testing
