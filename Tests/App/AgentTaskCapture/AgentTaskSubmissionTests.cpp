// Submitting a request: the spoken upload's parts byte for byte, how each answer is announced,
// and the typed request, which is handed over at once and announced when it is not delivered.
#include <fstream>

#include <gtest/gtest.h>

#include "App/AgentTaskCapture/AgentTaskCaptureTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Support/StandInBackend/MultipartBody.h"
#include "Support/TemporaryDirectory.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;

const std::string audioPath(AgentTaskCaptureViewModel::processAudioPath);
const std::string textPath(AgentTaskCaptureViewModel::processTextPath);
// Samples no text form would keep: NUL, CR LF and a delimiter-like line.
const std::string samples = std::string("\0\0\x80?\r\n--Boundary-\r\n\xff\xfe", 19);

class AgentTaskSubmissionTests : public AgentTaskCaptureTest {
protected:
    std::shared_ptr<AgentTaskCaptureViewModel> followUp()
    {
        auto model = makeModel("root-1", "task-2");
        model->preGeneratedAgentTaskId = "task-3";
        return model;
    }

    MultipartBody onlyUpload() const
    {
        const auto uploads = requestsTo(audioPath);
        EXPECT_EQ(uploads.size(), 1u);
        return uploads.empty() ? MultipartBody{} : MultipartBody::parse(uploads.back());
    }

    static MultipartPart field(std::string name, std::string value) { return {std::move(name), {}, {}, std::move(value)}; }
    static MultipartPart audio(std::string bytes) { return {"audio_file", "agentTask.wav", "audio/wav", std::move(bytes)}; }
};

TEST_F(AgentTaskSubmissionTests, AFollowUpUploadsTheRawRecordingThenItsIdsModelAndFilesInOrder)
{
    TemporaryDirectory folder;
    const auto file = folder.path() / "notes.txt";
    std::ofstream(file) << "x";
    auto model = followUp();
    model->selectedAgentTaskModelId.set("local/llama-3");
    model->addReferencePaths({file, folder.path()});
    run(model->processFinalAgentTaskAudio(samples));

    const auto upload = requestsTo(audioPath).at(0);
    EXPECT_TRUE(upload.headers.get("Content-Type")->starts_with("multipart/form-data; boundary=Boundary-"));
    const auto body = MultipartBody::parse(upload);
    const std::string paths = "[\"" + file.string() + "\",\"" + folder.path().string() + "\"]";
    std::string escaped;
    for (const char c : paths)
        escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    EXPECT_EQ(body.parts, (std::vector<MultipartPart>{audio(samples), field("agent_task_id", "task-3"),
                                                      field("root_task_id", "root-1"), field("previous_task_id", "task-2"),
                                                      field("model_id", "local/llama-3"), field("reference_paths", escaped)}));
    EXPECT_EQ(json::parse(escaped).as_array(), json::parse(paths).as_array());
    EXPECT_TRUE(failures.empty());
}

TEST_F(AgentTaskSubmissionTests, ANewTaskWithoutModelOrFilesHasTwoParts)
{
    auto model = makeModel();
    model->preGeneratedAgentTaskId = "task-1";
    model->selectedAgentTaskModelId.set("");
    run(model->processFinalAgentTaskAudio(samples));
    EXPECT_EQ(onlyUpload().parts, (std::vector<MultipartPart>{audio(samples), field("agent_task_id", "task-1")}));
}

TEST_F(AgentTaskSubmissionTests, EveryAnswerIsAnnouncedByWhatItSays)
{
    struct Case {
        int status;
        std::string body;
        std::optional<std::pair<std::string, std::string>> announced;
    };
    const std::vector<Case> cases{
        {500, R"({"detail":"  The audio is too long.\n"})", {{"http_error", "The audio is too long."}}},
        {500, R"({"detail":"Error processing agent-task audio: boom"})", {{"http_error", "Task processing API error: HTTP 500"}}},
        {500, R"({"detail":"   "})", {{"http_error", "Task processing API error: HTTP 500"}}},
        {503, R"({"error":"x"})", {{"http_error", "Task processing API error: HTTP 503"}}},
        {500, "not json", {{"http_error", "Task processing API error: HTTP 500"}}},
        {200, R"({"success":true,"processed":false,"message":"No Speech detected"})", {{"no_speech", "No Speech detected"}}},
        {200, R"({"success":false})", {{"backend_failure", "Audio could not be processed."}}},
        {200, R"({"success":false,"message":"Capture was cancelled by the user"})",
         {{"canceled", "Capture was cancelled by the user"}}},
        {200, R"({"processed":false,"message":"Model busy"})", {{"backend_failure", "Model busy"}}},
        // The backend's words are shown with their secrets redacted.
        {500, R"({"detail":"Refused access_token=tok-1 for now"})", {{"http_error", "Refused access_token=<redacted> for now"}}},
        {200, R"({"processed":false,"message":"Model busy, api_key=k-2"})", {{"backend_failure", "Model busy, api_key=<redacted>"}}},
        {200, R"({"processed":true})", std::nullopt},
        {200, "", std::nullopt},
        {200, "[false]", std::nullopt},
    };
    auto model = followUp();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        failures.clear();
        backend->script("POST", audioPath, {ScriptedAnswer::json(c.status, c.body)});
        run(model->processFinalAgentTaskAudio(samples));
        if (!c.announced) {
            EXPECT_TRUE(failures.empty());
            continue;
        }
        EXPECT_EQ(failures, (std::vector<boost::json::object>{{{"agentTaskId", "task-3"},
                                                               {"reason", c.announced->first},
                                                               {"message", c.announced->second},
                                                               {"rootTaskId", "root-1"},
                                                               {"previousTaskId", "task-2"}}}));
    }
}

TEST_F(AgentTaskSubmissionTests, AnUploadWithoutAnswerFailsOnceAfterThirtySeconds)
{
    backend->script("POST", audioPath, {ScriptedAnswer::hanging()});
    auto model = makeModel();
    model->preGeneratedAgentTaskId = "task-1";
    runtime::Duration failedAfter{};
    run(model->processFinalAgentTaskAudio(samples), [&](runtime::Duration elapsed) {
        if (failures.empty())
            failedAfter = elapsed;
    });
    EXPECT_GE(failedAfter, 29s);
    EXPECT_LE(failedAfter, 31s);
    EXPECT_EQ(failures, (std::vector<boost::json::object>{{{"agentTaskId", "task-1"},
                                                           {"reason", "network_error"},
                                                           {"message", "Failed to deliver audio to backend: The request timed out."}}}));
}

TEST_F(AgentTaskSubmissionTests, WithoutATaskIdAFailureIsNotAnnounced)
{
    backend->script("POST", audioPath, {ScriptedAnswer::json(500, "{}")});
    auto model = makeModel();
    run(model->processFinalAgentTaskAudio(samples));
    EXPECT_EQ(onlyUpload().names(), (std::vector<std::string>{"audio_file"}));
    model->preGeneratedAgentTaskId = "";
    run(model->processFinalAgentTaskAudio(samples));
    EXPECT_TRUE(failures.empty());
}

TEST_F(AgentTaskSubmissionTests, AFinishedCaptureUploadsWhatTheRecorderKeptAndAnEmptyOneNothing)
{
    auto model = followUp();
    speak(*model, 3200);
    model->finishCapture();
    drive();
    const auto recorded = model->audioCaptureService().recordingData();
    EXPECT_FALSE(recorded.empty());
    EXPECT_EQ(onlyUpload().parts.at(0), audio(recorded));

    auto silent = makeModel();
    silent->startCapture();
    env.settle();
    silent->finishCapture();
    drive();
    EXPECT_EQ(requestsTo(audioPath).size(), 1u);
}

TEST_F(AgentTaskSubmissionTests, ATypedRequestIsHandedOverAtOnceWithItsTrimmedText)
{
    TemporaryDirectory folder;
    auto model = followUp();
    model->addReferencePaths({folder.path()});
    int completions = 0;
    model->onCaptureComplete = [&] { ++completions; };
    model->startInTextEntryMode();

    model->textPrompt.set(" \n\t ");
    run(model->submitTextPrompt("m1"));
    EXPECT_EQ(model->statusMessage.get(), "Type your request");
    EXPECT_FALSE(model->hasCompleted);

    backend->script("POST", textPath, {ScriptedAnswer::json(200, "{}")});
    model->textPrompt.set("  summarise my inbox\n");
    run(model->submitTextPrompt(std::string("m1")));
    EXPECT_EQ(model->statusMessage.get(), "Request submitted");
    EXPECT_FALSE(model->isSubmittingTextPrompt.get());
    EXPECT_TRUE(model->hasCompleted);
    EXPECT_EQ(completions, 1);

    drive();
    const auto sent = requestsTo(textPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].headers.get("Content-Type"), "application/json");
    EXPECT_NE(sent[0].body.find(R"("reference_paths":[")"), std::string::npos);
    EXPECT_EQ(sent[0].body.find(folder.path().string()), std::string::npos) << "slashes are escaped";
    EXPECT_EQ(json::parse(sent[0].body).as_object(),
              (boost::json::object{{"agent_task", "summarise my inbox"}, {"agent_task_id", "task-3"},
                                   {"root_task_id", "root-1"}, {"previous_task_id", "task-2"},
                                   {"reference_paths", boost::json::array{folder.path().string()}}, {"model_id", "m1"}}));
    EXPECT_TRUE(failures.empty());
}

TEST_F(AgentTaskSubmissionTests, ATypedRequestThatIsNotDeliveredIsAnnounced)
{
    struct Case {
        ScriptedAnswer answer;
        std::string reason;
        std::string message;
    };
    std::vector<Case> cases;
    cases.push_back({ScriptedAnswer::json(422, R"({"detail":"Prompt too long"})"), "http_error", "Prompt too long"});
    cases.push_back({ScriptedAnswer::json(500, "{}"), "http_error", "Task processing API error: HTTP 500"});
    cases.push_back({ScriptedAnswer::hanging(), "network_error", "Failed to deliver request to backend: The request timed out."});
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        failures.clear();
        backend->script("POST", textPath, {std::move(c.answer)});
        auto model = makeModel();
        model->preGeneratedAgentTaskId = "task-9";
        model->startInTextEntryMode();
        model->textPrompt.set("book a table");
        run(model->submitTextPrompt(std::nullopt));
        EXPECT_EQ(model->statusMessage.get(), "Request submitted");
        model.reset();
        for (int minute = 0; minute < 2 && failures.empty(); ++minute) {
            drive();
            env.fastForwardBy(61s);
        }
        drive();
        EXPECT_EQ(failures, (std::vector<boost::json::object>{
                                {{"agentTaskId", "task-9"}, {"reason", c.reason}, {"message", c.message}}}));
    }
    EXPECT_EQ(requestsTo(textPath).size(), 3u);
}

} // namespace
} // namespace nuvlo::testing
