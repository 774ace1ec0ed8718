// The text-size keys: which keys are taken, the steps, one save after a quiet spell, keys pressed
// before any settings are known, another pane's write around a save, and an unsaved settings
// draft taking the keys.
#include <algorithm>

#include "SettingsShellTest.h"
#include "Platform/Headless/HeadlessTextView.h"
#include "Platform/JSON/Coding.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/Window.h"
#include "Services/Settings/SettingsCaches.h"
#include "Settings/Appearance/AppearanceSettingsPane.h"
#include "Settings/Appearance/ReactAppearanceSettingsDraftPayload.h"
#include "Settings/Appearance/TextSizeShortcutMonitor.h"
#include "Support/Appearance/AestheticSystem.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::KeyModifiers;

TEST(TextSizeShortcutKeys, OnlyCommandWithTheZoomCharactersIsTaken)
{
    struct Case {
        const char* characters;
        KeyModifiers modifiers;
        std::optional<TextSizeShortcut> shortcut;
    };
    const auto command = KeyModifiers::command;
    const std::vector<Case> cases = {
        {"=", command, TextSizeShortcut::larger},
        {"+", command | KeyModifiers::shift, TextSizeShortcut::larger},
        {"-", command, TextSizeShortcut::smaller},
        {"_", command | KeyModifiers::shift, TextSizeShortcut::smaller},
        {"0", command, TextSizeShortcut::reset},
        {"0", command | KeyModifiers::shift, std::nullopt},
        {"=", command | KeyModifiers::control, std::nullopt},
        {"=", command | KeyModifiers::option, std::nullopt},
        {"=", KeyModifiers::none, std::nullopt},
        {"9", command, std::nullopt},
        {"", command, std::nullopt},
    };
    for (const auto& [characters, modifiers, shortcut] : cases)
        EXPECT_EQ(resolveTextSizeShortcut(std::string(characters), modifiers), shortcut) << characters;
    EXPECT_EQ(resolveTextSizeShortcut(std::nullopt, command), std::nullopt);
}

TEST(TextSizeShortcutKeys, StepsStopAtTheEndsAndStartFromTheSnappedScale)
{
    EXPECT_EQ(textScaleAfter(TextSizeShortcut::larger, 1.0), 1.1);
    EXPECT_EQ(textScaleAfter(TextSizeShortcut::larger, 1.4), std::nullopt);
    EXPECT_EQ(textScaleAfter(TextSizeShortcut::smaller, 0.9), std::nullopt);
    EXPECT_EQ(textScaleAfter(TextSizeShortcut::reset, 1.0), std::nullopt);
    EXPECT_EQ(textScaleAfter(TextSizeShortcut::larger, 1.2), 1.4);
    EXPECT_EQ(textScaleAfter(TextSizeShortcut::smaller, 1.2), 1.1);
    EXPECT_EQ(textScaleAfter(TextSizeShortcut::reset, 0.9), 1.0);
}

class TextSizeShortcuts : public SettingsShellTest {
protected:
    TextSizeShortcuts()
    {
        monitor = TextSizeShortcutMonitor::make(
            TextSizeShortcutMonitor::Functions::over(client(), [this]() -> SettingsShellWindowController& { return shell(); }));
        monitor->start();
    }

    ~TextSizeShortcuts() override { monitor->stop(); }

    std::optional<platform::KeyEvent> press(std::string characters, KeyModifiers modifiers = KeyModifiers::command)
    {
        platform::KeyEvent event;
        event.characters = characters;
        event.charactersIgnoringModifiers = std::move(characters);
        event.modifiers = modifiers;
        auto passed = platform->keyEvents->deliverKeyEvent(event);
        env.runUntilIdle();
        return passed;
    }

    double cachedScale() { return client().settingsCaches().cachedAppearanceSettings.get().value().textScale; }

    std::vector<double> savedScales()
    {
        std::vector<double> scales;
        for (const auto& put : requestsTo("/settings/appearance"))
            if (put.method == "PUT")
                scales.push_back(json::parse(put.body).at("text_scale").to_number<double>());
        return scales;
    }

    std::shared_ptr<TextSizeShortcutMonitor> monitor;
};

TEST_F(TextSizeShortcuts, ABurstOfKeysAppliesEachStepAndSavesOnce)
{
    shell();
    std::vector<double> applied;
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(press("="));
        applied.push_back(cachedScale());
        env.fastForwardBy(100ms);
    }
    EXPECT_EQ(applied, (std::vector<double>{1.1, 1.25, 1.4}));
    EXPECT_TRUE(savedScales().empty()) << "still within 300 ms of the last key";

    env.fastForwardBy(250ms);
    drive();
    EXPECT_EQ(savedScales(), (std::vector<double>{1.4}));
    EXPECT_EQ(AestheticSystem::user().textScale, 1.4);
}

TEST_F(TextSizeShortcuts, KeysPressedBeforeAnySettingsWaitForOneLoad)
{
    // No settings window: nothing fills the appearance cache.
    run(client().updatePortAndCheckStatus()).value();
    auto functions = TextSizeShortcutMonitor::Functions::over(client(), [this]() -> SettingsShellWindowController& { return shell(); });
    functions.applyToUnsavedDraft = [](TextSizeShortcut) { return false; };
    monitor->stop();
    monitor = TextSizeShortcutMonitor::make(std::move(functions));
    monitor->start();
    ASSERT_FALSE(client().settingsCaches().cachedAppearanceSettings.get());
    // The load, then the save's read of what the backend holds.
    const auto held = ScriptedAnswer::json(200, R"({"status":"success","settings":{"text_scale":1.0}})");
    backend->script("GET", "/settings/appearance", {held, held});
    press("=");
    press("=");
    drive();
    const auto requests = requestsTo("/settings/appearance");
    EXPECT_EQ(std::count_if(requests.begin(), requests.end(), [](const RecordedRequest& r) { return r.method == "GET"; }), 1);
    env.fastForwardBy(400ms);
    drive();

    EXPECT_EQ(cachedScale(), 1.25);
    EXPECT_EQ(savedScales(), (std::vector<double>{1.25}));
}

// Another pane changes the appearance record around a key's save: its write under way, answering
// late, when the key is pressed, or landing between the key and the save. The backend ends with
// both changes and the key's scale stays in force.
TEST_F(TextSizeShortcuts, AnotherPanesWriteAroundAKeysSaveKeepsBoth)
{
    shell().show();
    ready("nuvloReasoningDefaultsSettingsBridge");
    drive();
    const auto changeTurnExpansion = [this] {
        post("nuvloReasoningDefaultsSettingsBridge",
             {{"type", "requestUpdateAgentTaskChainExpansion"}, {"requestId", "r1"}, {"value", "multiple"}});
        env.settle();
    };
    for (const bool writeUnderWay : {true, false}) {
        SCOPED_TRACE(writeUnderWay ? "the other write under way when the key is pressed" : "the other write between the key and its save");
        backend->seedSettings("/settings/appearance", json::encodeJSON(cachedAppearance));
        client().settingsCaches().cachedAppearanceSettings.replace(cachedAppearance);
        // Each write is held when it arrives and answered a second late.
        backend->handle("PUT", "/settings/appearance", [this, writeUnderWay](const RecordedRequest& request) {
            backend->seedSettings("/settings/appearance", request.body);
            auto answer = ScriptedAnswer::json(200, R"({"status":"success"})");
            return writeUnderWay ? std::move(answer).after(1s) : answer;
        });
        if (writeUnderWay)
            changeTurnExpansion();
        press("=");
        if (!writeUnderWay)
            changeTurnExpansion();
        env.fastForwardBy(3s);
        drive();
        const auto held = json::decode<AppearanceSettings>(json::parse(*backend->settings("/settings/appearance")));
        EXPECT_EQ(held.textScale, 1.1);
        EXPECT_EQ(held.agentTaskChainExpansion, "multiple");
        EXPECT_EQ(cachedScale(), 1.1);
        EXPECT_EQ(AestheticSystem::user().textScale, 1.1);
    }
}

TEST_F(TextSizeShortcuts, AnUnsavedSettingsDraftTakesTheKeysAndNothingIsSaved)
{
    shell().show();
    ready("nuvloAppearanceSettingsBridge");
    post("nuvloAppearanceSettingsBridge", {{"type", "previewDraft"}, {"draft", ReactAppearanceSettingsDraftPayload::pageSettings({})}});
    takeEvents("nuvloAppearanceSettings");

    press("-");
    env.fastForwardBy(400ms);
    drive();
    EXPECT_EQ(shell().pane<AppearanceSettingsPane>().draftSettings.textScale, 0.9);
    EXPECT_EQ(AestheticSystem::user().textScale, 0.9);
    const auto events = takeEvents("nuvloAppearanceSettings");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0], (boost::json::object{{"type", "draftTextScale"}, {"textScale", 0.9}}));
    EXPECT_TRUE(savedScales().empty());
    EXPECT_EQ(cachedScale(), 1.0);
}

TEST_F(TextSizeShortcuts, OtherKeysAndComposedTextPassOn)
{
    shell();
    EXPECT_TRUE(press("0", KeyModifiers::command | KeyModifiers::shift));
    EXPECT_TRUE(press("v"));

    auto window = platform->windows->makeWindow({{0, 0}, {400, 300}}, {});
    auto field = std::make_shared<platform::headless::HeadlessTextView>(platform->pasteboard, true);
    window->contentView()->addSubview(field);
    window->makeKeyAndOrderFront();
    ASSERT_TRUE(window->makeFirstResponder(field));
    field->setMarkedText(true);
    EXPECT_TRUE(press("0"));
    EXPECT_TRUE(press("="));
    field->setMarkedText(false);
    EXPECT_FALSE(press("="));
    EXPECT_EQ(cachedScale(), 1.1);
}

} // namespace
} // namespace nuvlo::testing
