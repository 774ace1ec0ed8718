#include <gtest/gtest.h>

#include "App/AssistantSession/AssistantSessionTest.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Status = AssistantSessionStatus;

class AssistantSessionRefinement : public AssistantSessionTest {
protected:
    // A finished draft of session "r-1", in refinement mode.
    void finishedDraft()
    {
        makeModel();
        model->sessionId = "r-1";
        model->publish(model->assistantOutput, "Old draft");
        model->publish(model->thinkingContent, "old plan");
        model->publish(model->assistantSessionStatus, Status::completed);
        model->enterRefinementMode();
    }
    // A recording the session keeps, as one made and stopped for the instruction.
    void leftoverRecording()
    {
        auto capture = model->audioCaptureService();
        StartedTask<void> start(capture->startRecording(std::string(AssistantSessionViewModel::flowContext)));
        speak();
        ASSERT_TRUE(start.done());
        capture->stopRecording(true, std::string(AssistantSessionViewModel::flowContext), std::nullopt);
        ASSERT_FALSE(capture->recordingData().empty());
    }
};

TEST_F(AssistantSessionRefinement, ATypedRefinementSendsOnlyItsInstructionUnderABareUUIDBoundary)
{
    modelSettings("never", false);
    backend->script("POST", "/assistant-sessions/{id}/refine",
                    {ScriptedAnswer::json(200, line(R"({"iteration_count":2})") + "\n" +
                                                   line(R"({"assistant_output_token":"Shorter."})") +
                                                   line(R"({"complete":true,"paste_decision":"insert"})"))});
    finishedDraft();
    leftoverRecording();
    model->publish(model->selectedModelId, "m-2");
    run(model->processRefinementText("  shorter \n"));
    drive();

    const auto sent = requestsTo("/assistant-sessions/r-1/refine");
    ASSERT_EQ(sent.size(), 1u);
    const auto type = sent[0].headers.get("Content-Type").value_or("");
    const std::string prefix = "multipart/form-data; boundary=";
    ASSERT_EQ(type.rfind(prefix, 0), 0u);
    const auto boundary = type.substr(prefix.size());
    EXPECT_EQ(boundary.size(), 36u);
    EXPECT_EQ(boundary.find("Boundary"), std::string::npos);
    EXPECT_EQ(sent[0].body, "--" + boundary + "\r\nContent-Disposition: form-data; name=\"instruction_text\"\r\n\r\nshorter\r\n--" +
                                boundary + "\r\nContent-Disposition: form-data; name=\"model_id\"\r\n\r\nm-2\r\n--" + boundary +
                                "--\r\n");
    EXPECT_EQ(model->assistantOutput.get(), "Shorter.");
    EXPECT_EQ(model->thinkingContent.get(), std::nullopt);
    EXPECT_EQ(model->iterationCount.get(), 2);
    EXPECT_EQ(model->assistantSessionStatus.get(), Status::completed);
    // Mode "never": nothing is pasted and the window is not asked to close.
    EXPECT_EQ(model->pasteOutcome.get(), std::nullopt);
    EXPECT_EQ(notificationCount("CloseAssistantSessionWidgetRequest"), 0);
    EXPECT_TRUE(model->isRefinementMode.get());
}

TEST_F(AssistantSessionRefinement, AFailedRefinementPutsThePreviousDraftBack)
{
    finishedDraft();
    // An error answer is read as lines: a JSON body without "complete" ends early.
    backend->script("POST", "/assistant-sessions/{id}/refine", {ScriptedAnswer::json(500, R"({"error":"Backend exploded"})")});
    run(model->processRefinementText("warmer"));
    EXPECT_EQ(model->errorMessage.get(), "The refinement ended before completion.");
    EXPECT_EQ(model->assistantSessionStatus.get(), Status::failed);
    EXPECT_EQ(model->assistantOutput.get(), "Old draft");

    backend->script("POST", "/assistant-sessions/{id}/refine",
                    {ScriptedAnswer::json(200, line(R"({"assistant_output_token":"Partly new text here"})") +
                                                   line(R"({"complete":true,"error":"Model crashed"})"))});
    run(model->processRefinementText("warmer"));
    EXPECT_EQ(model->errorMessage.get(), "Model crashed");
    EXPECT_EQ(model->assistantOutput.get(), "Old draft");

    // Two tokens, then the connection drops.
    backend->script("POST", "/assistant-sessions/{id}/refine",
                    {ScriptedAnswer::inPieces({line(R"({"assistant_output_token":"Brand new "})"),
                                               line(R"({"assistant_output_token":"words arriving"})"),
                                               line(R"({"complete":true})")},
                                              10s)});
    StartedTask<void> refinement(model->processRefinementText("again"));
    ASSERT_TRUE(env.runUntil([&] { return model->assistantOutput.get() == "Bran" && backend->pendingDelays() == 1; }));
    env.fastForwardBy(10s);
    ASSERT_TRUE(env.runUntil([&] { return model->assistantOutput.get() == "Brand new words ar"; }));
    backend->dropConnections();
    drive();
    ASSERT_TRUE(refinement.done());
    EXPECT_EQ(model->errorMessage.get().value_or("").rfind("Failed to process refinement stream: ", 0), 0u);
    EXPECT_EQ(model->assistantSessionStatus.get(), Status::failed);
    EXPECT_EQ(model->transcriptionStatus.get(), Status::failed);
    EXPECT_EQ(model->assistantOutput.get(), "Old draft");
    EXPECT_EQ(model->thinkingContent.get(), "old plan");
}

TEST_F(AssistantSessionRefinement, RefinementsThatCannotBeSentSayWhy)
{
    struct Case {
        const char* name;
        std::function<void(AssistantSessionViewModel&)> prepare;
        std::function<boost::asio::awaitable<void>(AssistantSessionViewModel&)> refine;
        std::string message;
    };
    const std::vector<Case> cases{
        {"blank text", [](auto&) {}, [](auto& m) { return m.processRefinementText(" \n "); },
         "Refinement requires a non-empty instruction"},
        {"text without session", [](auto& m) { m.sessionId.reset(); }, [](auto& m) { return m.processRefinementText("x"); },
         "No session available for refinement"},
        {"empty recording", [](auto&) {}, [](auto& m) { return m.processRefinementAudio(); }, "No audio data available for refinement"},
        {"session id the path cannot take", [](auto& m) { m.sessionId = ".."; },
         [](auto& m) { return m.processRefinementText("x"); },
         "Failed to process refinement stream: Could not build a valid request URL."},
    };
    for (const auto& c : cases) {
        finishedDraft();
        c.prepare(*model);
        run(c.refine(*model));
        EXPECT_EQ(model->errorMessage.get(), c.message) << c.name;
        EXPECT_EQ(model->transcriptionStatus.get(), Status::failed) << c.name;
        EXPECT_EQ(model->assistantSessionStatus.get(), Status::failed) << c.name;
    }
    EXPECT_TRUE(requestsTo("/assistant-sessions/r-1/refine").empty());
}

TEST_F(AssistantSessionRefinement, RefinementModeOpensOnlyOnACompletedDraftAndDiscardsARecordingForTyping)
{
    makeModel();
    for (const auto status : {Status::idle, Status::running, Status::failed}) {
        model->publish(model->assistantSessionStatus, status);
        model->enterRefinementMode();
        EXPECT_FALSE(model->isRefinementMode.get());
    }
    finishedDraft();
    EXPECT_TRUE(model->showRefinementIndicator.get());
    EXPECT_EQ(model->assistantSessionStatus.get(), Status::idle);
    StartedTask<void> recording(model->startRefinementRecording());
    speak();
    ASSERT_TRUE(recording.done());
    EXPECT_TRUE(model->isRecording.get());
    EXPECT_EQ(model->transcriptionStatus.get(), Status::running);

    model->discardRefinementRecordingForTypedInput();
    EXPECT_FALSE(model->isRecording.get());
    EXPECT_EQ(model->audioLevel.get(), 0.0f);
    EXPECT_EQ(model->transcriptionStatus.get(), Status::idle);
    EXPECT_TRUE(model->audioCaptureService()->recordingData().empty());
}

} // namespace
} // namespace nuvlo::testing
