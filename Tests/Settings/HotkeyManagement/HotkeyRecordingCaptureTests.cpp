#include <gtest/gtest.h>

#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/Hotkeys/HotkeyBindingShapes.h"
#include "Services/Hotkeys/HotkeyService.h"
#include "Settings/HotkeyManagement/HotkeyRecordingCapture.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::KeyEvent;
using platform::KeyEventType;
using platform::KeyModifiers;
using platform::headless::KeyEventTarget;

class HotkeyRecordingCaptureTest : public BackendClientTest {
protected:
    HotkeyRecordingCaptureTest()
        : platform(std::make_unique<platform::headless::HeadlessPlatform>(
              platform::headless::HeadlessBundle::forExecutable(std::filesystem::path(NUVLO_BUILD_DIR) / "NuvloClient"),
              platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
              std::make_shared<platform::headless::CapturedOutputStream>()))
    {
        platform::installEnvironment(platform->environment());
        service = HotkeyService::make(client(), nullptr);
        capture = std::make_unique<HotkeyRecordingCapture>([this]() -> HotkeyService& { return *service; });
    }
    ~HotkeyRecordingCaptureTest() override
    {
        capture.reset();
        service.reset();
        env.runUntilIdle();
        env.resetPlatformEnvironment();
    }

    void start()
    {
        capture->startCapture(nullptr, [this](std::string text) {
            EXPECT_FALSE(service->isSuspended) << "resumed before the callback";
            captured.push_back(std::move(text));
        }, [this] { ++canceled; });
    }
    // A key typed into this program; true when the capture swallowed it.
    bool type(std::uint16_t keyCode, KeyModifiers modifiers, std::string characters)
    {
        KeyEvent event;
        event.keyCode = keyCode;
        event.modifiers = modifiers;
        event.charactersIgnoringModifiers = std::move(characters);
        return !platform->keyEvents->send(event, KeyEventTarget::thisApplication);
    }
    void modifiers(KeyModifiers held)
    {
        KeyEvent event;
        event.type = KeyEventType::flagsChanged;
        event.modifiers = held | KeyModifiers(0x100); // device-dependent bits are ignored
        EXPECT_FALSE(platform->keyEvents->send(event, KeyEventTarget::thisApplication)) << "modifier changes are swallowed";
    }

    std::unique_ptr<platform::headless::HeadlessPlatform> platform;
    std::shared_ptr<HotkeyService> service;
    std::unique_ptr<HotkeyRecordingCapture> capture;
    std::vector<std::string> captured;
    int canceled = 0;
};

TEST_F(HotkeyRecordingCaptureTest, CombinationsAreWrittenWithTheirSymbolsInAFixedOrder)
{
    struct Case {
        std::uint16_t keyCode;
        KeyModifiers modifiers;
        std::string characters;
        std::string written;
    };
    const std::vector<Case> cases{
        {11, KeyModifiers::control | KeyModifiers::option, "b", "⌃⌥B"},
        {49, KeyModifiers::shift | KeyModifiers::command, " ", "⌘⇧Space"},
        {40, KeyModifiers::option | KeyModifiers::command, "k", "⌘⌥K"},
        {53, KeyModifiers::none, "\x1b", "⎋"},
        {36, KeyModifiers::command, "\r", "⌘↩"},
        {96, KeyModifiers::none, "\xEF\x9C\x88", "F5"},
        {111, KeyModifiers::control, "\xEF\x9C\x8F", "⌃F12"},
    };
    for (const auto& c : cases) {
        start();
        EXPECT_TRUE(type(c.keyCode, c.modifiers, c.characters));
        EXPECT_FALSE(capture->isCapturing());
    }
    std::vector<std::string> written;
    for (const auto& c : cases)
        written.push_back(c.written);
    EXPECT_EQ(captured, written);
}

TEST_F(HotkeyRecordingCaptureTest, ALoneModifierPressedTwiceWithinTheWindow)
{
    start();
    modifiers(KeyModifiers::option);
    modifiers(KeyModifiers::none);
    env.fastForwardBy(400ms);
    modifiers(KeyModifiers::option);
    modifiers(KeyModifiers::none);
    // Another modifier in between replaces the remembered press.
    env.fastForwardBy(100ms);
    modifiers(KeyModifiers::command);
    modifiers(KeyModifiers::none);
    modifiers(KeyModifiers::option);
    EXPECT_TRUE(captured.empty());
    // A key the capture cannot name goes on and the capture continues.
    EXPECT_FALSE(type(200, KeyModifiers::none, ""));
    modifiers(KeyModifiers::none);
    env.fastForwardBy(250ms);
    modifiers(KeyModifiers::option);
    EXPECT_EQ(captured, std::vector<std::string>{"⌥+⌥"});
}

TEST_F(HotkeyRecordingCaptureTest, BoundHotKeysDoNothingMeanwhileAndComeBackAfterwards)
{
    service->isEnabled.set(true);
    service->configureHotkeys({{"conversation_toggle", combinationBinding("F8", {})},
                               {"transcribe_audio", doublePressBinding("command")}});
    start();
    // A second start keeps the first capture's callbacks.
    int otherCallbacks = 0;
    capture->startCapture(nullptr, [&](std::string) { ++otherCallbacks; }, [&] { ++otherCallbacks; });
    EXPECT_TRUE(service->isSuspended);
    EXPECT_TRUE(service->doublePressDetector->isSuspended);
    EXPECT_TRUE(platform->hotKeys->press({100, KeyModifiers::none}));
    env.runUntilIdle();
    EXPECT_FALSE(service->lastHotkeyTimestamp);

    capture->cancelCapture();
    EXPECT_EQ(canceled, 1);
    EXPECT_EQ(otherCallbacks, 0);
    EXPECT_FALSE(service->isSuspended);
    EXPECT_TRUE(service->suspendedBindings.empty());
    EXPECT_EQ(platform->hotKeys->registered().size(), 1u);
    platform->hotKeys->press({100, KeyModifiers::none});
    EXPECT_TRUE(service->lastHotkeyTimestamp);

    capture->cancelCapture();
    EXPECT_EQ(canceled, 1);
}

} // namespace
} // namespace nuvlo::testing
