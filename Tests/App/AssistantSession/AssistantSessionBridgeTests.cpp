#include <boost/json/parse.hpp>
#include <gtest/gtest.h>

#include "App/AssistantSession/AssistantSessionBridgeController.h"
#include "App/AssistantSession/AssistantSessionTest.h"
#include "App/Transcription/PageProtocol.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Status = AssistantSessionStatus;

// Records every event as the page would receive it.
class RecordingBridgeOutput final : public AssistantSessionBridgeOutput {
public:
    void sendInit(boost::json::object theme) override { events.push_back(PageProtocol::initEvent(std::move(theme))); }
    void sendSnapshot(std::int64_t revision, boost::json::object payload) override
    {
        events.push_back(PageProtocol::stateEvent("snapshot", revision, std::move(payload)));
    }
    void sendDelta(std::int64_t revision, boost::json::object payload) override
    {
        events.push_back(PageProtocol::stateEvent("delta", revision, std::move(payload)));
    }
    void sendMeter(float audioLevel) override { events.push_back({{"type", "meter"}, {"audioLevel", double(audioLevel)}}); }
    void sendThemeChanged(boost::json::object theme) override
    {
        theme["type"] = "themeChanged";
        events.push_back(std::move(theme));
    }

    std::vector<std::string> types() const
    {
        std::vector<std::string> result;
        for (const auto& event : events)
            result.emplace_back(event.at("type").as_string());
        return result;
    }

    std::vector<boost::json::object> events;
};

class AssistantSessionBridge : public AssistantSessionTest {
protected:
    AssistantSessionBridge()
    {
        makeModel();
        bridge = AssistantSessionBridgeController::make(model, output, [] { return std::optional<std::string>("⌥Space"); });
    }
    ~AssistantSessionBridge() override { bridge.reset(); }

    std::shared_ptr<RecordingBridgeOutput> output = std::make_shared<RecordingBridgeOutput>();
    std::shared_ptr<AssistantSessionBridgeController> bridge;
};

TEST_F(AssistantSessionBridge, TheFirstStateEventIsASnapshotOfTheWholeStateAndLaterOnesAreDeltas)
{
    model->publish(model->assistantOutput, "Draft");
    drive(50ms);
    ASSERT_EQ(output->types(), std::vector<std::string>{"snapshot"});
    const auto& snapshot = output->events[0];
    EXPECT_EQ(snapshot.at("revision").as_int64(), 1);
    EXPECT_EQ(snapshot.at("protocolVersion").as_int64(), 1);
    const std::vector<std::string> keys{
        "ocrStatus", "transcriptionStatus", "assistantSessionStatus", "errorMessage", "assistantOutput", "thinkingContent",
        "isRecording", "audioLevel", "elapsedSeconds", "transcriptionText", "transcriptionProgressMessage",
        "transcriptionProgressFraction", "shouldPersistUI", "isResultChromeCollapsed", "hasTextSelection", "selectedText",
        "detectedApplicationName", "pasteOutcome", "pasteTargetApplicationName", "isRefinementMode", "iterationCount",
        "showRefinementIndicator", "typedRefinementRequestSerial", "inputMode", "inputCommitted", "typedInstruction",
        "ocrText", "canSubmitTypedInstruction", "selectedModelId", "availableModels", "localModels", "apiModels",
        "useApiModels", "isLoadingModels", "sampleSaved", "savingSample", "isEditMode", "editableContentSeed",
        "hotkeyDisplayString", "bubbleMode", "bubbleColors"};
    ASSERT_EQ(keys.size(), 41u);
    EXPECT_EQ(snapshot.size(), keys.size() + 3);
    for (const auto& key : keys)
        EXPECT_TRUE(snapshot.contains(key)) << key;
    EXPECT_EQ(snapshot.at("assistantOutput"), "Draft");
    EXPECT_EQ(snapshot.at("editableContentSeed"), "Draft");
    EXPECT_EQ(snapshot.at("hotkeyDisplayString"), "⌥Space");
    EXPECT_TRUE(snapshot.at("ocrText").is_null());
    EXPECT_EQ(snapshot.at("canSubmitTypedInstruction"), false);
    EXPECT_EQ(snapshot.at("bubbleMode"), "ambient");

    // The level alone travels as a meter event only.
    model->publish(model->audioLevel, 0.25f);
    drive(50ms);
    EXPECT_EQ(output->types(), (std::vector<std::string>{"snapshot", "meter"}));

    // Two changes 5 ms apart: one delta.
    model->publish(model->ocrStatus, Status::running);
    env.fastForwardBy(5ms);
    model->publish(model->ocrText, "ctx");
    drive(50ms);
    ASSERT_EQ(output->types(), (std::vector<std::string>{"snapshot", "meter", "delta"}));
    EXPECT_EQ(output->events[2].at("revision").as_int64(), 2);
    EXPECT_EQ(output->events[2].at("canSubmitTypedInstruction"), true);
    EXPECT_EQ(output->events[2].at("bubbleMode"), "processing");
    EXPECT_EQ(output->events[2].at("audioLevel").as_double(), 0.25);

    // Readiness: the init, then a snapshot of the unchanged state with the next revision.
    bridge->sendInitialSnapshot();
    env.settle();
    ASSERT_GE(output->events.size(), 5u);
    EXPECT_EQ(output->events[3].at("type"), "init");
    EXPECT_EQ(output->events[4].at("type"), "snapshot");
    EXPECT_EQ(output->events[4].at("revision").as_int64(), 3);
}

TEST_F(AssistantSessionBridge, IntentsBecomeTheSessionsOperationsAndMalformedOnesAreIgnored)
{
    backend->script("POST", "/assistant-sessions/{id}/save-sample", {ScriptedAnswer::json(200, R"({"status":"saved"})")});
    struct Case {
        const char* intent;
        std::function<void()> prepare;
        std::function<void()> check;
    };
    auto& m = *model;
    const std::vector<Case> cases{
        {R"({"type":"switchInputMode","mode":"voice"})", [] {},
         [&m] { EXPECT_EQ(m.inputMode.get(), AssistantSessionInputMode::speak); }},
        {R"({"type":"switchInputMode","mode":"type"})", [] {},
         [&m] { EXPECT_EQ(m.inputMode.get(), AssistantSessionInputMode::type); }},
        {R"({"type":"submitTypedInstruction","text":"Reply"})", [] {},
         [&m] {
             EXPECT_EQ(m.typedInstruction.get(), "Reply");
             EXPECT_EQ(m.assistantSessionStatus.get(), Status::running);
             EXPECT_TRUE(m.typedInputSubmissionRequested.get());
             EXPECT_TRUE(m.inputCommitted.get());
         }},
        {R"({"type":"submitTypedInstruction","text":7})", [&m] { m.publish(m.typedInstruction, "kept"); },
         [&m] { EXPECT_EQ(m.typedInstruction.get(), "kept"); }},
        {R"({"type":"selectModel","modelId":"m-9"})", [] {}, [&m] { EXPECT_EQ(m.selectedModelId.get(), "m-9"); }},
        {R"({"type":"selectModel","modelId":9})", [&m] { m.publish(m.selectedModelId, "m-1"); },
         [&m] { EXPECT_EQ(m.selectedModelId.get(), "m-1"); }},
        {R"({"type":"toggleResultCollapse"})", [&m] { m.publish(m.isResultChromeCollapsed, false); },
         [&m] { EXPECT_TRUE(m.isResultChromeCollapsed.get()); }},
        {R"({"type":"enterEditMode"})", [&m] {
             m.publish(m.assistantSessionStatus, Status::completed);
             m.publish(m.assistantOutput, "Draft");
         },
         [&m] {
             EXPECT_TRUE(m.isEditMode.get());
             EXPECT_EQ(m.editableContent.get(), "Draft");
         }},
        {R"({"type":"applyEdits","content":"Edited"})", [] {},
         [&m] {
             EXPECT_EQ(m.assistantOutput.get(), "Edited");
             EXPECT_FALSE(m.isEditMode.get());
         }},
        {R"({"type":"cancelTypedRefinement"})", [&m] {
             m.publish(m.isRefinementMode, true);
             m.publish(m.iterationCount, 1);
         },
         [&m] {
             EXPECT_EQ(m.assistantSessionStatus.get(), Status::completed);
             EXPECT_TRUE(m.isRefinementMode.get());
         }},
        {R"({"type":"saveAsSample","content":5})", [&m] { m.sessionId = "s-5"; },
         [this] {
             ASSERT_TRUE(env.runUntil([this] { return !model->savingSample.get(); }));
             const auto saved = requestsTo("/assistant-sessions/s-5/save-sample");
             ASSERT_EQ(saved.size(), 1u);
             EXPECT_EQ(saved[0].body, R"({"content":"Edited"})");
             EXPECT_TRUE(model->sampleSaved.get());
             EXPECT_FALSE(model->savingSample.get());
         }},
        {R"({"type":"openExternalUrl","url":"mailto:a@b.c"})", [] {}, [this] { EXPECT_TRUE(platform->workspace->openedURLs().empty()); }},
        {R"({"type":"openExternalUrl","url":"HTTP://example.com"})", [] {},
         [this] { EXPECT_TRUE(platform->workspace->openedURLs().empty()); }},
        {R"({"type":"openExternalUrl","url":"http://example.com/a"})", [] {},
         [this] { EXPECT_EQ(platform->workspace->openedURLs(), std::vector<std::string>{"http://example.com/a"}); }},
        {R"({"type":"copyMarkdown"})", [] {},
         [this] { EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "Edited"); }},
        {R"({"type":"copyRichText"})", [] {},
         [this] { EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::rtf), std::nullopt); }},
        {R"({"type":"copyRichText"})", [&m] { m.publish(m.assistantOutput, "An *edited* text"); },
         [this] {
             EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "An edited text");
             EXPECT_TRUE(platform->pasteboard->data(platform::PasteboardType::rtf).has_value());
         }},
        {R"({"type":"copyMarkdown"})", [] {},
         [this] { EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "An *edited* text"); }},
        {R"({"type":"noSuchIntent"})", [] {}, [] {}},
        {R"({"kind":"cancelOperation"})", [] {}, [&m] { EXPECT_FALSE(m.isCanceled); }},
        {R"({"type":"cancelOperation"})", [] {},
         [&m, this] {
             EXPECT_TRUE(m.isCanceled);
             EXPECT_EQ(m.errorMessage.get(), "Operation canceled by user");
             EXPECT_EQ(notificationCount("CloseAssistantSessionWidgetRequest"), 1);
         }},
    };
    for (const auto& c : cases) {
        c.prepare();
        bridge->handle(boost::json::parse(c.intent).as_object());
        drive(50ms);
        SCOPED_TRACE(c.intent);
        c.check();
    }
}

} // namespace
} // namespace nuvlo::testing
