#include <fstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "Services/Hotkeys/HotkeyServiceTest.h"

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
        platform::WindowScreenshot captured;
        captured.success = true;
        captured.imagePath = screenshot.string();
        captured.appName = "Notes";
        platform->screenCapture->scriptResults({captured});
    }

    void modelSettings(bool closeOnInsert, bool regionSelection)
    {
        backend->seedSettings("/settings/models", fmt::format(R"({{"close_assistant_session_on_insert":{},"use_region_selection":{}}})",
                                                              closeOnInsert, regionSelection));
    }
    std::shared_ptr<AssistantSessionViewModel> model()
    {
        const auto& controller = AssistantSessionWindowController::sharedController();
        return controller ? controller->viewModel : nullptr;
    }

    const std::filesystem::path screenshot = home.path() / "window.png";
};

TEST_F(AssistantSessionHotkey, TheFirstPressStartsASessionWithTheWindowAndItsPreferences)
{
    modelSettings(false, false);
    run(hotkeyService->handleAssistantSessionHotkey());
    ASSERT_TRUE(model());
    EXPECT_EQ(model()->flowStartCount(), 1);
    EXPECT_EQ(model()->lastFlowImagePath(), screenshot.string());
    EXPECT_EQ(model()->detectedApplicationName.get(), "Notes");
    EXPECT_EQ(model()->inputMode.get(), AssistantSessionInputMode::type);
    EXPECT_GT(model()->currentIdealWidgetHeight, 0);
    EXPECT_FALSE(std::filesystem::exists(screenshot));
    EXPECT_EQ(platform->screenCapture->regionCaptureCount(), 0);

    // A second press while the instruction is recorded only stops it.
    run(hotkeyService->handleAssistantSessionHotkey());
    EXPECT_FALSE(model()->isRecording.get());
    EXPECT_EQ(model()->flowStartCount(), 1);
}

TEST_F(AssistantSessionHotkey, ACompletedDraftStartsAnewOrIsRefinedAsTheModelSettingsSay)
{
    AssistantSessionWindowController::show();
    model()->assistantSessionStatus.set(Status::completed);
    modelSettings(true, false);
    run(hotkeyService->handleAssistantSessionHotkey());
    EXPECT_EQ(model()->flowStartCount(), 1);
    EXPECT_FALSE(model()->isRefinementMode.get());

    model()->isRecording.set(false);
    model()->assistantSessionStatus.set(Status::completed);
    modelSettings(false, false);
    run(hotkeyService->handleAssistantSessionHotkey());
    EXPECT_EQ(model()->flowStartCount(), 1);
    EXPECT_TRUE(model()->isRefinementMode.get());
    EXPECT_EQ(model()->refinementRecordingCount(), 1);
}

TEST_F(AssistantSessionHotkey, ACancelledRegionSelectionOpensNothing)
{
    modelSettings(false, true);
    platform->screenCapture->scriptResults({platform::WindowScreenshot{}});
    run(hotkeyService->handleAssistantSessionHotkey());
    EXPECT_EQ(platform->screenCapture->regionCaptureCount(), 1);
    EXPECT_FALSE(model());
}

TEST_F(AssistantSessionHotkey, AReleaseStopsTheInstructionAfterThePushToTalkHold)
{
    AssistantSessionWindowController::show();
    model()->isRecording.set(true);
    scriptGeneralPushToTalk(true, 750);
    run(hotkeyService->handleAssistantSessionKeyRelease(0.3));
    EXPECT_TRUE(model()->isRecording.get());
    run(hotkeyService->handleAssistantSessionKeyRelease(0.75));
    EXPECT_FALSE(model()->isRecording.get());
}

} // namespace
} // namespace nuvlo::testing
