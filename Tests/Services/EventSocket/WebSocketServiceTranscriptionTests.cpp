#include <regex>

#include <gtest/gtest.h>

#include "Platform/JSON/JSONParser.h"
#include "Support/EventSocketTest.h"
#include "Services/EventSocket/WebSocketService_Transcription.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Kind = WebSocketEvent::Kind;

class WebSocketServiceTranscription : public EventSocketTest {
protected:
    WebSocketService_Transcription& channel() { return service().transcription(); }

    static WebSocketService::WebSocketError errorOf(const StartedTask<void>& task)
    {
        try {
            std::rethrow_exception(task.error());
        } catch (const WebSocketService::Failure& failure) {
            return failure.error();
        }
    }

    StartedTask<void> finished(boost::asio::awaitable<void> operation)
    {
        StartedTask<void> task(std::move(operation));
        waitFor([&] { return task.done(); });
        return task;
    }
};

TEST_F(WebSocketServiceTranscription, ARecordingGoesAsItsContextThenOneBinaryFrameOfTheBytesUnchanged)
{
    connect();
    events.clear();
    const std::string recording("\x00\x00\x80\x3f\xff\x00\x10", 7);
    channel().sendAudioDataWithContext(recording, std::nullopt, std::nullopt, std::nullopt, std::nullopt, false,
                                       std::nullopt);
    waitFor([&] { return rawFramesReceived().size() == 2; });
    const auto frames = rawFramesReceived();
    ASSERT_FALSE(frames[0].binary);
    const auto context = json::parse(frames[0].data).as_object();
    std::vector<std::string> keys;
    for (const auto& member : context)
        keys.emplace_back(member.key());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"app_name", "chunk_id", "task_category", "type", "window_title"}));
    EXPECT_EQ(context.at("type"), "context_info");
    EXPECT_EQ(context.at("app_name"), "");
    EXPECT_EQ(context.at("window_title"), "");
    EXPECT_EQ(context.at("task_category"), "");
    const std::string chunkId(context.at("chunk_id").as_string());
    EXPECT_TRUE(std::regex_match(chunkId, std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")))
        << chunkId;
    EXPECT_TRUE(frames[1].binary);
    EXPECT_EQ(frames[1].data, recording);
    EXPECT_EQ(service().audioChunks.at(chunkId), "local_mic");
    EXPECT_EQ(service().audioChunkApplications.at(chunkId), std::nullopt);
    EXPECT_TRUE(events.empty());
}

TEST_F(WebSocketServiceTranscription, TheOptionalArgumentsAddTheirKeys)
{
    connect();
    channel().sendAudioDataWithContext("pcm", "Notes", "Draft", "writing", "assistant", true,
                                       boost::json::object{{"question", "which file?"}});
    waitFor([&] { return rawFramesReceived().size() == 2; });
    const auto context = json::parse(rawFramesReceived()[0].data).as_object();
    EXPECT_EQ(context.at("app_name"), "Notes");
    EXPECT_EQ(context.at("window_title"), "Draft");
    EXPECT_EQ(context.at("task_category"), "writing");
    EXPECT_EQ(context.at("flowContext"), "assistant");
    EXPECT_EQ(context.at("clarification_context"), (boost::json::object{{"question", "which file?"}}));
    EXPECT_EQ(service().audioChunkApplications.at(std::string(context.at("chunk_id").as_string())), "Notes");
}

TEST_F(WebSocketServiceTranscription, WhileDisconnectedARecordingFailsOnceAndSendsNothing)
{
    channel().sendAudioDataWithContext("pcm", "Notes", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt);
    env.runUntilIdle();
    EXPECT_EQ(events, (std::vector<WebSocketEvent>{WebSocketEvent::transcriptionFailed("Not connected to server")}));
    EXPECT_TRUE(service().audioChunks.empty());
    EXPECT_TRUE(backend->sockets().empty());
}

TEST_F(WebSocketServiceTranscription, InitialisationAndModelUnloadingSendTheirMessages)
{
    connect();
    EXPECT_FALSE(finished(channel().initializeTranscription()).failed());
    EXPECT_FALSE(finished(channel().scheduleModelUnload(-5)).failed());
    EXPECT_FALSE(finished(channel().cancelModelUnload()).failed());
    waitFor([&] { return framesReceived().size() == 3; });
    EXPECT_EQ(framesReceived()[0], "init_transcription");
    EXPECT_EQ(json::parse(framesReceived()[1]),
              json::parse(R"({"agent_task_action":"schedule_model_unload","delay_seconds":-5})"));
    EXPECT_EQ(json::parse(framesReceived()[2]), json::parse(R"({"agent_task_action":"cancel_model_unload"})"));
    EXPECT_EQ(printedCount("✅ Successfully sent model unload action"), 1u);
}

TEST_F(WebSocketServiceTranscription, WhileDisconnectedTheOperationsFailAsNotConnected)
{
    auto initialising = finished(channel().initializeTranscription());
    ASSERT_TRUE(initialising.failed());
    EXPECT_EQ(errorOf(initialising), WebSocketService::WebSocketError::notConnected);
    EXPECT_EQ(events, (std::vector<WebSocketEvent>{WebSocketEvent::transcriptionFailed("Not connected to server")}));

    events.clear();
    auto scheduling = finished(channel().scheduleModelUnload(30));
    auto cancelling = finished(channel().cancelModelUnload());
    for (const auto* task : {&scheduling, &cancelling}) {
        ASSERT_TRUE(task->failed());
        EXPECT_EQ(errorOf(*task), WebSocketService::WebSocketError::notConnected);
    }
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(printedCount("Cannot schedule model unload: WebSocket not connected"), 1u);
    EXPECT_EQ(printedCount("Cannot cancel model unload: WebSocket not connected"), 1u);
}

TEST_F(WebSocketServiceTranscription, TheBackendsDictationEventsBecomeTypedEvents)
{
    const boost::json::object data{{"text", "hel"}};
    struct Case {
        std::string frame;
        std::vector<WebSocketEvent> published;
    };
    const std::vector<Case> cases = {
        {R"({"event":"transcription_started"})", {WebSocketEvent::bare(Kind::transcriptionStarted)}},
        {R"({"event":"transcription_progress","data":{"text":"hel"}})",
         {WebSocketEvent::withMessage(Kind::transcriptionProgress, data)}},
        {R"({"event":"transcription_progress","data":"hel"})",
         {WebSocketEvent::withMessage(Kind::transcriptionProgress, {{"event", "transcription_progress"}, {"data", "hel"}})}},
        {R"({"event":"transcription_completed","data":"hello"})", {WebSocketEvent::transcriptionCompleted("hello")}},
        {R"({"event":"transcription_completed","data":7})", {}},
        {R"({"event":"transcription_completed","flowContext":"assistant","data":"other"})",
         {WebSocketEvent::withMessage(Kind::flowContextTranscriptionCompleted,
                                      {{"event", "transcription_completed"}, {"flowContext", "assistant"}, {"data", "other"}})}},
        {R"({"event":"transcription_failed","data":"model missing"})", {WebSocketEvent::transcriptionFailed("model missing")}},
        {R"({"event":"transcription_failed"})", {}},
        {R"({"event":"transcription_model_ready"})", {WebSocketEvent::bare(Kind::modelReady)}},
        {R"({"event":"flow_context_transcription_completed","data":{"text":"hel"}})",
         {WebSocketEvent::withMessage(Kind::flowContextTranscriptionCompleted, data)}},
        {R"({"event":"flow_context_transcription_completed","data":"hel"})", {}},
        {R"({"event":7})", {}},
        {R"({"event":"Transcription_Started"})", {}},
    };
    connect();
    for (const auto& [frame, published] : cases) {
        SCOPED_TRACE(frame);
        events.clear();
        receive(frame);
        env.runUntilIdle();
        EXPECT_EQ(events, published);
    }
    // Only the text of a completion without flow context is kept.
    EXPECT_EQ(service().transcribedText.get(), "hello");
}

TEST_F(WebSocketServiceTranscription, ACompletionForgetsItsChunkAndOldChunksGoAfterFiveMinutes)
{
    channel().setAudioChunkInfo("first", "local_mic", "Notes");
    env.clock().advanceTimeOnly(2s);
    channel().setAudioChunkInfo("second", "local_mic", std::nullopt);
    env.clock().advanceTimeOnly(299s);
    channel().setAudioChunkInfo("third", "local_mic", std::nullopt);
    EXPECT_FALSE(service().audioChunks.contains("first"));
    EXPECT_FALSE(service().audioChunkTimestamps.contains("first"));
    EXPECT_TRUE(service().audioChunks.contains("second"));

    channel().handleTranscriptionCompleted({{"data", "hi"}, {"chunk_id", "second"}});
    channel().handleTranscriptionCompleted({{"data", "ho"}, {"chunk_id", "unknown"}});
    EXPECT_EQ(service().audioChunks.size(), 1u);
    EXPECT_EQ(service().audioChunkApplications.size(), 1u);
    EXPECT_TRUE(service().audioChunks.contains("third"));
    EXPECT_EQ(events, (std::vector<WebSocketEvent>{WebSocketEvent::transcriptionCompleted("hi"),
                                                   WebSocketEvent::transcriptionCompleted("ho")}));
}

} // namespace
} // namespace nuvlo::testing
