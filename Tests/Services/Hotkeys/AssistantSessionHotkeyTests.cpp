#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "App/AssistantSession/AssistantSessionWebView.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "Platform/WebView.h"
#include "Platform/Window.h"
#include "Services/Hotkeys/HotkeyServiceTest.h"
#include "Support/FakeCaptureTools.h"

namespace nuvlo::testing {
namespace {

using Status = AssistantSessionStatus;

class AssistantSessionHotkey : public HotkeyServiceTest {
protected:
    AssistantSessionHotkey()
    {
        makeService();
        backend->seedSettings("/settings/assistant-session", R"({"default_input_modality":"Type"})");
        std::ofstream(screenshot) << "png";
        tools.scriptRunner("echo 'Notes|Week|com.notes|" + screenshot.string() + "'");
    }

    void modelSettings(bool closeOnInsert, bool regionSelection)
    {
        backend->seedSettings("/settings/models",
                              fmt::format(R"({{"persistence_duration":30,"vision_model":"v","language_model":"l",)"
                                          R"("reasoning_model":"r","transcription_model":"t","use_api_models":false,)"
                                          R"("assistant_output_paste_mode":"never","close_assistant_session_on_insert":{},)"
                                          R"("use_region_selection":{}}})",
                                          closeOnInsert, regionSelection));
    }
    std::shared_ptr<AssistantSessionViewModel> model()
    {
        const auto& controller = AssistantSessionWindowController::sharedController();
        return controller ? controller->viewModel : nullptr;
    }
    // Lets the press, the network and the stand-in run a little in virtual time.
    void drive()
    {
        for (int round = 0; round < 20; ++round) {
            env.settle();
            env.fastForwardBy(std::chrono::milliseconds(10));
        }
        env.settle();
    }

    const std::filesystem::path screenshot = home.path() / "window.png";
    FakeCaptureTools tools{home.path()};
};

TEST_F(AssistantSessionHotkey, TheFirstPressStartsASessionWithTheWindowAndItsPreferences)
{
    modelSettings(false, false);
    backend->script("POST", "/assistant-sessions/start", {ScriptedAnswer::json(200, "{\"session_id\":\"h-1\",\"ocr_text\":\"Notes\"}\n")});
    backend->script("POST", "/assistant-sessions/{id}/process-input", {ScriptedAnswer::json(200, "{\"complete\":true}\n")});
    StartedTask<void> press(hotkeyService->handleAssistantSessionHotkey());
    drive();
    waitFor([&] { return model() && model()->ocrStatus.get() == Status::completed; });
    // The session's flow runs on the screenshot and waits for the typed instruction.
    const auto starts = requestsTo("/assistant-sessions/start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].body, fmt::format(R"({{"image_path":"{}"}})", screenshot.string()));
    EXPECT_EQ(model()->detectedApplicationName.get(), "Notes");
    EXPECT_EQ(model()->inputMode.get(), AssistantSessionInputMode::type);
    EXPECT_EQ(model()->currentIdealWidgetHeight, 420);
    EXPECT_EQ(model()->ocrStatus.get(), Status::completed);
    EXPECT_FALSE(press.done());
    EXPECT_TRUE(std::filesystem::exists(screenshot));
    EXPECT_EQ(tools.screenCaptureToolRuns(), 0);

    model()->publish(model()->typedInstruction, "Reply");
    model()->publish(model()->inputCommitted, true);
    waitFor([&] { return press.done(); });
    EXPECT_EQ(requestsTo("/assistant-sessions/h-1/process-input").size(), 1u);
    EXPECT_EQ(model()->assistantSessionStatus.get(), Status::completed);
    // The screenshot lives only as long as the session's flow.
    EXPECT_FALSE(std::filesystem::exists(screenshot));
}

TEST_F(AssistantSessionHotkey, ACompletedDraftStartsAnewOrIsRefinedAsTheModelSettingsSay)
{
    backend->script("POST", "/assistant-sessions/start", {ScriptedAnswer::json(200, "{\"session_id\":\"h-2\"}\n")});
    AssistantSessionWindowController::show(&client());
    model()->publish(model()->assistantSessionStatus, Status::completed);
    modelSettings(true, false);
    StartedTask<void> anew(hotkeyService->handleAssistantSessionHotkey());
    drive();
    waitFor([&] { return model()->ocrStatus.get() == Status::running && requestsTo("/assistant-sessions/start").size() == 1; });
    EXPECT_EQ(requestsTo("/assistant-sessions/start").size(), 1u);
    EXPECT_EQ(model()->assistantSessionStatus.get(), Status::idle);
    EXPECT_FALSE(model()->isRefinementMode.get());
    model()->cancelOperation();
    waitFor([&] { return anew.done(); });

    // The cancel closed the window; a new one takes the completed draft.
    AssistantSessionWindowController::show(&client());
    model()->publish(model()->assistantSessionStatus, Status::completed);
    modelSettings(false, false);
    StartedTask<void> refine(hotkeyService->handleAssistantSessionHotkey());
    drive();
    waitFor([&] { return model()->isRefinementMode.get(); });
    EXPECT_EQ(requestsTo("/assistant-sessions/start").size(), 1u);
    EXPECT_TRUE(model()->isRefinementMode.get());
    // The refinement's microphone is starting.
    EXPECT_EQ(model()->transcriptionStatus.get(), Status::running);
    refine.cancel();
    drive();
}

TEST_F(AssistantSessionHotkey, ACancelledRegionSelectionOpensNothing)
{
    modelSettings(false, true);
    tools.screenCaptureTool("exit 1");
    run(hotkeyService->handleAssistantSessionHotkey());
    EXPECT_EQ(tools.screenCaptureToolRuns(), 1);
    EXPECT_FALSE(model());
}

// A press on an idle window starts anew behind a late read of the model settings; the window
// closed meanwhile takes its page with it, though the press still holds the closed window.
TEST_F(AssistantSessionHotkey, AWindowClosedWhileAPressWaitsOnALateReadLetsGoOfItsPage)
{
    modelSettings(false, false);
    AssistantSessionWindowController::show(&client());
    const auto& controller = *AssistantSessionWindowController::sharedController();
    const std::weak_ptr<platform::WebView> page = controller.webView()->webView();
    const std::weak_ptr<platform::Window> shown = controller.window();
    backend->script("GET", "/settings/models", {ScriptedAnswer::json(503, "{}").after(std::chrono::seconds(54))});
    StartedTask<void> press(hotkeyService->handleAssistantSessionHotkey());
    drive();
    ASSERT_FALSE(press.done());
    shown.lock()->performClose();
    drive();
    EXPECT_FALSE(AssistantSessionWindowController::sharedController());
    EXPECT_TRUE(shown.expired());
    EXPECT_TRUE(page.expired());
    press.cancel();
    drive();
}

TEST_F(AssistantSessionHotkey, AReleaseStopsTheInstructionAfterThePushToTalkHold)
{
    AssistantSessionWindowController::show(&client());
    // The session follows its microphone from its first turn on.
    env.settle();
    model()->publish(model()->isRecording, true);
    scriptGeneralPushToTalk(true, 750);
    run(hotkeyService->handleAssistantSessionKeyRelease(0.3));
    EXPECT_FALSE(model()->inputCommitted.get());
    run(hotkeyService->handleAssistantSessionKeyRelease(0.75));
    // Stopping commits the spoken instruction.
    EXPECT_TRUE(model()->inputCommitted.get());
}

} // namespace
} // namespace nuvlo::testing
