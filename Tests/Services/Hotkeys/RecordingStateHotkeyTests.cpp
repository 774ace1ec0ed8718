#include <gtest/gtest.h>

#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "App/Board/NuvloBoardWindowController.h"
#include "App/Conversation/ConversationWidgetManager.h"
#include "Platform/Window.h"
#include "App/StatusBar/StatusBarManager.h"
#include "Services/Hotkeys/HotkeyServiceTest.h"

namespace nuvlo::testing {
namespace {

using platform::KeyCombination;
using platform::KeyModifiers;
using Calls = std::vector<std::string>;

constexpr KeyCombination escape{53, KeyModifiers::none};

class RecordingStateHotkey : public HotkeyServiceTest {
protected:
    RecordingStateHotkey()
    {
        makeService();
        configure();
        ConversationWindowController::client() = &client();
    }
    ~RecordingStateHotkey() override
    {
        if (const auto& widget = ConversationWidgetManager::shared().windowController; widget && widget->panel())
            widget->panel()->close();
        ConversationWidgetManager::shared().windowController.reset();
        ConversationWindowController::client() = nullptr;
    }

    // The conversation widget is on screen.
    static bool widgetShows()
    {
        const auto& widget = ConversationWidgetManager::shared().windowController;
        return widget && widget->panel() && widget->panel()->isVisible();
    }
};

TEST_F(RecordingStateHotkey, EscapeIsRegisteredOnlyWhileSomethingRecordsAndCancelsEveryRecorder)
{
    postRecordingState(true);
    EXPECT_FALSE(hotKeys().isRegistered(escape));

    dictation->isOpen = true;
    dictation->state = ScriptedDictation::State::recording;
    dictation->isRecording.set(true);
    AssistantSessionWindowController::show(&client());
    auto assistant = AssistantSessionWindowController::sharedController()->viewModel;
    assistant->publish(assistant->isRecording, true);
    // Only a notification with a Boolean and a text counts.
    platform->notifications->post("RecordingStateChanged", {{"isRecording", "true"}, {"source", "transcription"}});
    EXPECT_FALSE(hotKeys().isRegistered(escape));
    postRecordingState(true, "assistantSession");
    EXPECT_TRUE(hotKeys().isRegistered(escape));

    std::vector<std::optional<std::string>> errors;
    const auto errorChanges = assistant->errorMessage.subscribeToChanges(
        [&errors](const std::optional<std::string>& error) { errors.push_back(error); });
    EXPECT_TRUE(hotKeys().press(escape));
    env.runUntilIdle();
    EXPECT_EQ(dictation->calls, Calls{"cancel"});
    // The writing assistant's session is cancelled; its window closes and clears the message.
    EXPECT_TRUE(assistant->isCanceled);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), "Operation canceled by user");
    EXPECT_FALSE(AssistantSessionWindowController::sharedController());
    EXPECT_EQ(assistant->assistantSessionStatus.get(), AssistantSessionStatus::failed);
    // Escape goes back to the system once the recorders say they stopped.
    EXPECT_TRUE(hotKeys().isRegistered(escape));
    postRecordingState(false);
    EXPECT_FALSE(hotKeys().isRegistered(escape));
}

TEST_F(RecordingStateHotkey, TheConversationOpensOnlyWhenTheBackendTookThePress)
{
    backend->script("POST", "/hotkeys/conversation", {ScriptedAnswer::json(200, R"({"status":"success"})")});
    run(hotkeyService->handleConversationHotkey());
    EXPECT_TRUE(widgetShows());

    backend->stopListening();
    backend->dropConnections();
    run(hotkeyService->handleConversationHotkey());
    EXPECT_TRUE(widgetShows());
    const auto lines = printedLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.starts_with("Failed to handle conversation hotkey: "); }),
              1);
    backend->resumeListening();
}

TEST_F(RecordingStateHotkey, TheBoardHidesWhenItIsTheKeyWindowAndOpensOtherwise)
{
    auto& coordinator = delegate->statusBarManager->windowCoordinator;
    run(hotkeyService->handleHomeBoardHotkey());
    const auto board = coordinator.nuvloBoardWindowController()->panel();
    EXPECT_TRUE(board->isVisible() && board->isKeyWindow());
    // Another window becomes the key window.
    platform->windows->makeWindow({{0, 0}, {10, 10}}, {})->makeKeyAndOrderFront();
    run(hotkeyService->handleHomeBoardHotkey());
    EXPECT_TRUE(board->isVisible() && board->isKeyWindow());
    run(hotkeyService->handleHomeBoardHotkey());
    EXPECT_FALSE(board->isVisible());
    EXPECT_EQ(coordinator.nuvloBoardWindowController()->panel(), board) << "hidden, not closed";
    coordinator.nuvloBoardWindowController()->dismiss();
}

} // namespace
} // namespace nuvlo::testing
