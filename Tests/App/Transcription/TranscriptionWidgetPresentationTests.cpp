// The widget's presentation actions: copying through the replacement rules, the compact form and
// its saves, the model picker and the text kept on screen.
#include <gtest/gtest.h>

#include "App/Transcription/TranscriptionWidgetTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Pasteboard.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using Lifecycle = TranscriptionRecordingLifecycle;

const std::string storedSettings = R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,
    "language":"en","selected_model":"base","is_widget_minimized":false,"enable_push_to_talk":false,
    "push_to_talk_threshold_ms":750})";

class TranscriptionWidgetPresentationTests : public TranscriptionWidgetTest {
protected:
    std::optional<std::string> copied() const { return platform->pasteboard->data(platform::PasteboardType::plainText); }

    void show(const std::string& text)
    {
        receiveEvent("transcription_completed", text);
        ASSERT_EQ(viewModel->transcriptionText.get(), text);
    }
};

TEST_F(TranscriptionWidgetPresentationTests, ACopyIsTrimmedRewrittenByTheRulesAndEndsWithOneBlank)
{
    makeViewModel({.textReplacements = {{"new york", "New York"}}});
    initialize(false);
    struct Case {
        std::string shown;
        std::string pasted;
    };
    for (const auto& c : std::vector<Case>{{"  hello\n", "hello "}, {"I love new  york\n", "I love New York "}, {" \n\t", ""}}) {
        show(c.shown);
        viewModel->copyToClipboard();
        EXPECT_EQ(copied(), c.pasted) << c.shown;
        // The text on screen stays as it came.
        EXPECT_EQ(viewModel->transcriptionText.get(), c.shown);
    }
}

TEST_F(TranscriptionWidgetPresentationTests, TwoCompactTogglesInOneTurnSaveTwiceWithTheValueCurrentWhenEachRuns)
{
    backend->seedSettings("/settings/transcription", storedSettings);
    makeViewModel();
    viewModel->toggleMinimizedState();
    viewModel->toggleMinimizedState();
    EXPECT_FALSE(viewModel->isMinimized.get());
    EXPECT_TRUE(viewModel->preventRecordingStop.get());
    const auto changes = posted("MinimizedStateChanged");
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].userInfo, (boost::json::object{{"isMinimized", true}}));
    EXPECT_EQ(changes[1].userInfo, (boost::json::object{{"isMinimized", false}}));
    waitFor([&] {
        std::size_t puts = 0;
        for (const auto& request : requestsTo("/settings/transcription"))
            puts += request.method == "PUT";
        return puts == 2;
    });
    for (const auto& request : requestsTo("/settings/transcription")) {
        if (request.method == "PUT") {
            EXPECT_EQ(json::parse(request.body).as_object().at("is_widget_minimized"), false);
        }
    }
    env.fastForwardBy(500ms);
    EXPECT_FALSE(viewModel->preventRecordingStop.get());
}

TEST_F(TranscriptionWidgetPresentationTests, AModelSwitchShowsTheChoiceAtOnceAndFollowsTheBackendsAnswer)
{
    makeViewModel();
    viewModel->currentTranscriptionModelId.set("base");
    const std::string path = "/settings/transcription/model/swap";
    backend->script("POST", path,
                    {ScriptedAnswer::json(200, R"({"model_id":"large-v3","loaded":false,"service_kind":"local",
                        "elapsed_ms":3,"no_op":false,"activation_status":"pending"})")
                         .after(1s),
                     ScriptedAnswer::json(503, R"({"detail":"busy"})")});

    auto swapping = std::make_unique<StartedTask<void>>(viewModel->swapTranscriptionModel("  large  "));
    env.settle();
    EXPECT_TRUE(viewModel->isSwappingTranscriptionModel.get());
    EXPECT_EQ(viewModel->currentTranscriptionModelId.get(), "large");
    env.fastForwardBy(1s);
    waitFor([&] { return swapping->done(); });
    EXPECT_EQ(json::parse(requestsTo(path).at(0).body), json::parse(R"({"model_id":"large"})"));
    EXPECT_EQ(viewModel->currentTranscriptionModelId.get(), "large-v3");
    EXPECT_EQ(viewModel->error.get(), "The selected model will activate after the current transcription finishes.");
    EXPECT_FALSE(viewModel->isSwappingTranscriptionModel.get());

    // The selection itself, padded, is no switch; a refused one restores the selection.
    run(viewModel->swapTranscriptionModel(" large-v3 "));
    EXPECT_EQ(requestsTo(path).size(), 1u);
    run(viewModel->swapTranscriptionModel("tiny"));
    EXPECT_EQ(viewModel->currentTranscriptionModelId.get(), "large-v3");
    EXPECT_EQ(viewModel->error.get().value_or("").rfind("Failed to switch transcription model: ", 0), 0u);
    EXPECT_FALSE(viewModel->isSwappingTranscriptionModel.get());
}

TEST_F(TranscriptionWidgetPresentationTests, ATranscriptOnScreenOutlivesALostConnection)
{
    makeViewModel();
    initialize(false);
    show("keep this");
    backend->stopListening();
    backend->dropConnections();
    waitFor([&] { return !viewModel->isConnected.get(); });
    env.settle();
    EXPECT_EQ(viewModel->transcriptionText.get(), "keep this");
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::idle);
    viewModel->copyToClipboard();
    EXPECT_EQ(copied(), "keep this ");
}

TEST_F(TranscriptionWidgetPresentationTests, CleanupDuringProcessingDropsTheSubscriptions)
{
    makeViewModel();
    startRecordingRunning();
    viewModel->stopRecording();
    viewModel->cleanup();
    EXPECT_EQ(viewModel->recordingLifecycle.get(), Lifecycle::idle);
    EXPECT_EQ(viewModel->transcriptionText.get(), "Initializing transcription service...");
    EXPECT_FALSE(viewModel->isConnected.get());
    receiveEvent("transcription_completed", "too late");
    EXPECT_EQ(viewModel->transcriptionText.get(), "Initializing transcription service...");
}

} // namespace
} // namespace nuvlo::testing
