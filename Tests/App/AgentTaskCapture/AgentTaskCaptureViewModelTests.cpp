// The capture model: one microphone for all recorders, the backend's words and countdown from
// /ws, finishing and canceling once, typing, attachments and the panel's sizes.
#include <fstream>

#include <gtest/gtest.h>

#include "App/AgentTaskCapture/AgentTaskCaptureTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view stopPath = "/api/v1/voice-listener/stop-agent-task-capture";
constexpr std::string_view audioUploadPath = "/api/v1/agent-tasks/process-audio";

class AgentTaskCaptureViewModelTests : public AgentTaskCaptureTest {};

TEST_F(AgentTaskCaptureViewModelTests, ASecondModelFindsTheMicrophoneTakenUntilTheFirstStops)
{
    auto first = makeModel();
    auto second = makeModel();
    speak(*first);
    ASSERT_TRUE(first->isCapturing.get());
    EXPECT_EQ(first->statusMessage.get(), "Say what you need.");
    EXPECT_EQ(recordingStates, (std::vector<boost::json::object>{{{"isRecording", true}, {"source", "agentTask"}}}));

    second->startCapture();
    env.settle();
    EXPECT_FALSE(second->isCapturing.get());
    EXPECT_FALSE(second->hasCompleted);
    EXPECT_EQ(second->statusMessage.get(),
              "Microphone in use by agentTask. Switch to text entry or finish that recording.");
    EXPECT_EQ(recordingStates.size(), 1u) << "a refused start posts nothing";

    first->stopCapture(false);
    speak(*second);
    EXPECT_TRUE(second->isCapturing.get());
    EXPECT_EQ(second->statusMessage.get(), "Say what you need.");
}

TEST_F(AgentTaskCaptureViewModelTests, TheBackendsWordsAndCountdownShowInTheStatus)
{
    auto model = makeModel();
    speak(*model);
    struct Step {
        std::string type;
        std::string data;
        std::string status;
        std::vector<std::string> words;
        bool counting;
        double remaining;
    };
    const std::vector<Step> steps{
        {"agent_task_word_detected", R"({"words":["a","b","c","d","e","f","g"]})", "Listening... e f g",
         {"c", "d", "e", "f", "g"}, false, 0},
        {"agent_task_word_detected", R"({"words":["hello","there"]})", "Listening... hello there", {"hello", "there"}, false, 0},
        {"agent_task_silence_progress", R"({"remaining_time":2.2,"counting":true})", "Finishing in 3s...",
         {"hello", "there"}, true, 2.2},
        // While the countdown runs, words no longer change the status.
        {"agent_task_word_detected", R"({"words":["more"]})", "Finishing in 3s...", {"more"}, true, 2.2},
        {"agent_task_silence_progress", R"({"remaining_time":1.0})", "Finishing...", {"more"}, true, 1.0},
        {"agent_task_silence_progress", R"({"remaining_time":"1"})", "Finishing...", {"more"}, true, 1.0},
        {"agent_task_silence_progress", R"({"remaining_time":0.4,"counting":false})", "Listening...", {"more"}, false, 0},
        {"agent_task_word_detected", R"({"words":["x",3]})", "Listening...", {"more"}, false, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.data);
        backendSends(step.type, json::parse(step.data).as_object());
        EXPECT_EQ(model->statusMessage.get(), step.status);
        EXPECT_EQ(model->wordsDetected.get(), step.words);
        EXPECT_EQ(model->silenceDetectionActive.get(), step.counting);
        EXPECT_EQ(model->silenceRemaining.get(), step.remaining);
    }
    EXPECT_TRUE(model->lastWordTime.get().has_value());
    EXPECT_TRUE(model->isCapturing.get()) << "feedback never ends the capture";
}

TEST_F(AgentTaskCaptureViewModelTests, TheFollowUpSnapshotReportsACountdownOnlyWhileItRunsAndNeverBelowZero)
{
    auto model = makeModel();
    std::vector<AgentTaskFollowUpCaptureSnapshot> snapshots;
    auto subscription = model->subscribeToFollowUpCaptureSnapshots(
        [&snapshots](const AgentTaskFollowUpCaptureSnapshot& snapshot) { snapshots.push_back(snapshot); });
    ASSERT_EQ(snapshots, (std::vector<AgentTaskFollowUpCaptureSnapshot>{{"", 0, 0}}));
    const std::vector<std::pair<std::string, AgentTaskFollowUpCaptureSnapshot>> steps{
        {R"({"words":["open","mail"]})", {"open mail", 0, 0}},
        {R"({"remaining_time":1.5,"counting":true})", {"open mail", 0, 1.5f}},
        {R"({"remaining_time":-0.5})", {"open mail", 0, 0}},
        {R"({"remaining_time":1.5,"counting":false})", {"open mail", 0, 0}},
    };
    for (const auto& [data, expected] : steps) {
        const boost::json::object message{{"data", json::parse(data)}};
        if (data.find("words") != std::string::npos)
            model->handleWordDetected(message);
        else
            model->handleSilenceProgress(message);
        EXPECT_EQ(snapshots.back(), expected) << data;
    }
}

TEST_F(AgentTaskCaptureViewModelTests, FinishingAndCancelingEachHappenOnce)
{
    auto finished = makeModel();
    int completions = 0;
    int cancellations = 0;
    finished->onCaptureComplete = [&] { ++completions; };
    finished->onCaptureCanceled = [&] { ++cancellations; };
    speak(*finished);
    finished->finishCapture();
    finished->finishCapture();
    finished->cancelCapture();
    EXPECT_EQ(finished->statusMessage.get(), "Processing task...");
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(cancellations, 0);
    EXPECT_EQ(finished->stopCount(), 1);

    auto canceled = makeModel();
    canceled->onCaptureComplete = [&] { ++completions; };
    canceled->onCaptureCanceled = [&] { ++cancellations; };
    speak(*canceled);
    canceled->cancelCapture();
    canceled->cancelCapture();
    canceled->finishCapture();
    drive();
    EXPECT_EQ(canceled->statusMessage.get(), "Canceled");
    EXPECT_FALSE(canceled->isCapturing.get());
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(cancellations, 1);
    const auto notices = requestsTo(std::string(stopPath));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].body, R"({"reason":"client_cancel"})");
    EXPECT_EQ(notices[0].headers.get("Content-Type"), "application/json");
    EXPECT_EQ(requestsTo(std::string(audioUploadPath)).size(), 1u) << "only the finished capture uploads";
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
}

TEST_F(AgentTaskCaptureViewModelTests, ACaptureCompleteFinishesOnlyAModelThatRecords)
{
    auto recording = makeModel();
    auto typing = makeModel();
    auto done = makeModel();
    int completions = 0;
    for (const auto& model : {recording, typing, done})
        model->onCaptureComplete = [&] { ++completions; };
    speak(*typing);
    typing->enterTextEntryMode();
    typing->textPrompt.set("draft a reply");
    speak(*done);
    done->finishCapture();
    speak(*recording);
    completions = 0;

    backendSends("agent_task_capture_complete", {});
    EXPECT_EQ(completions, 0) << "a capture-complete without a reason is ignored";
    backendSends("agent_task_capture_complete", {{"reason", "silence"}});
    drive();

    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(recording->hasCompleted);
    EXPECT_EQ(recording->statusMessage.get(), "Processing task...");
    EXPECT_EQ(done->statusMessage.get(), "Processing request...");
    // The model that switched to typing keeps its request open, and its dropped recording unsent.
    EXPECT_FALSE(typing->hasCompleted);
    EXPECT_EQ(typing->statusMessage.get(), "Type your request");
    EXPECT_EQ(typing->textPrompt.get(), "draft a reply");
    EXPECT_EQ(requestsTo(std::string(audioUploadPath)).size(), 2u);
}

TEST_F(AgentTaskCaptureViewModelTests, ATextModalityStartsTypingWithoutTheMicrophoneAndVoiceModeSpeaksLater)
{
    auto model = makeModel();
    std::vector<platform::Size> sizes;
    auto subscription = model->sizeUpdateRequest.subscribe([&sizes](const platform::Size& size) { sizes.push_back(size); });
    model->pendingInitialModality = AgentTaskInputModality::text;
    model->startCapture();
    env.settle();
    EXPECT_TRUE(model->isTextEntryMode.get());
    EXPECT_FALSE(model->isCapturing.get());
    EXPECT_EQ(model->statusMessage.get(), "Type your request");
    EXPECT_TRUE(recordingStates.empty());
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
    EXPECT_EQ(model->pendingInitialModality, AgentTaskInputModality::voice);
    EXPECT_EQ(sizes, (std::vector<platform::Size>{{280, 235}}));

    model->enterVoiceMode();
    env.settle();
    EXPECT_FALSE(model->isTextEntryMode.get());
    EXPECT_TRUE(model->isCapturing.get());
    EXPECT_EQ(sizes.back(), (platform::Size{160, 206}));
}

TEST_F(AgentTaskCaptureViewModelTests, AttachmentsKeepExistingPathsOnceAndSizeThePanel)
{
    TemporaryDirectory folder;
    std::vector<std::filesystem::path> files;
    for (const auto* name : {"a.txt", "b.txt", "c.txt", "d"}) {
        files.push_back(folder.path() / name);
        std::ofstream(files.back()) << "x";
    }
    auto model = makeModel();
    std::vector<platform::Size> sizes;
    auto subscription = model->sizeUpdateRequest.subscribe([&sizes](const platform::Size& size) { sizes.push_back(size); });

    model->addReferencePaths({folder.path() / "missing.txt"});
    EXPECT_TRUE(sizes.empty());
    model->addReferencePaths({files[0]});
    model->addReferencePaths({files[0], files[1], files[2], files[3]});
    EXPECT_EQ(model->referencePaths.get(), files);
    EXPECT_EQ(model->calculatedReferenceSectionHeight(), 86);
    EXPECT_EQ(sizes.back(), (platform::Size{160, 292}));

    model->removeReferencePath(4);
    model->removeReferencePath(-1);
    EXPECT_EQ(model->referencePaths.get().size(), 4u);
    model->removeReferencePath(0);
    model->removeReferencePath(0);
    model->removeReferencePath(0);
    EXPECT_EQ(model->calculatedReferenceSectionHeight(), 46);
    model->startInTextEntryMode();
    EXPECT_EQ(sizes.back(), (platform::Size{280, 281}));
}

TEST_F(AgentTaskCaptureViewModelTests, TranscriptionThatCannotRunStopsTheRecordingAndLeavesTheRequestOpen)
{
    backend->script("GET", "/transcription/readiness",
                    {ScriptedAnswer::json(200, R"({"ready":false,"message":"  The speech model is loading.\n"})")});
    auto model = makeModel();
    speak(*model);
    drive();
    EXPECT_FALSE(model->isCapturing.get());
    EXPECT_FALSE(model->hasCompleted);
    EXPECT_EQ(model->statusMessage.get(), "The speech model is loading.");
    EXPECT_TRUE(AudioCaptureService::activeRecordingOwnersByInstance().empty());
    EXPECT_TRUE(requestsTo(std::string(audioUploadPath)).empty());
}

// A device change that stops the microphone ends the capture, as the recorder did: nothing records
// any more, so nothing may say it does (the status item follows the posted state).
TEST_F(AgentTaskCaptureViewModelTests, AMicrophoneThatStopsByItselfEndsTheCaptureAndLeavesTheRequestOpen)
{
    auto model = makeModel();
    speak(*model);
    ASSERT_TRUE(model->isCapturing.get());
    engineOf()->changeConfiguration(true);
    drive();
    EXPECT_FALSE(model->isCapturing.get());
    EXPECT_FALSE(model->hasCompleted);
    EXPECT_EQ(model->statusMessage.get(), "Microphone recording was interrupted.");
    EXPECT_EQ(recordingStates.back(), (boost::json::object{{"isRecording", false}, {"source", "agentTask"}}));
    EXPECT_EQ(recordingStates.size(), 2u);
    EXPECT_TRUE(requestsTo(std::string(audioUploadPath)).empty());

    // The request stays open: speaking again records again.
    speak(*model);
    EXPECT_TRUE(model->isCapturing.get());
    EXPECT_EQ(model->statusMessage.get(), "Say what you need.");
}

} // namespace
} // namespace nuvlo::testing
