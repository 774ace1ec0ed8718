// Local key monitors, synthetic key events and the notification centre.
#include <string>
#include <thread>
#include <vector>

#include "Platform/KeyEvents.h"
#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::platform::headless {
namespace {

using EventsTests = testing::PlatformTest;

KeyEvent keyDown(std::uint16_t keyCode, std::string characters, KeyModifiers modifiers = KeyModifiers::none)
{
    return {.type = KeyEventType::keyDown, .keyCode = keyCode, .modifiers = modifiers, .characters = characters,
            .charactersIgnoringModifiers = characters, .windowNumber = 1};
}

TEST_F(EventsTests, LocalMonitorsSeeKeysInOrderAndMaySwallowThem)
{
    auto& keys = *environment().keyEvents;
    std::vector<std::uint16_t> seen;
    auto observer = keys.addLocalMonitor(KeyEventType::keyDown, [&](const KeyEvent& event) {
        seen.push_back(event.keyCode);
        return std::optional(event);
    });
    auto closer = keys.addLocalMonitor(KeyEventType::keyDown, [](const KeyEvent& event) -> std::optional<KeyEvent> {
        if (contains(event.modifiers, KeyModifiers::command) && event.charactersIgnoringModifiers == "w")
            return std::nullopt;
        return event;
    });

    EXPECT_EQ(platform.keyEvents->deliverKeyEvent(keyDown(53, "\x1b")), keyDown(53, "\x1b"));
    EXPECT_EQ(platform.keyEvents->deliverKeyEvent(keyDown(13, "w", KeyModifiers::command)), std::nullopt);
    auto keyUp = keyDown(53, "\x1b");
    keyUp.type = KeyEventType::keyUp;
    platform.keyEvents->deliverKeyEvent(keyUp);
    EXPECT_EQ(seen, (std::vector<std::uint16_t>{53, 13}));

    observer.cancel();
    platform.keyEvents->deliverKeyEvent(keyDown(0, "a"));
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(platform.keyEvents->localMonitorCount(), 1u);
}

TEST_F(EventsTests, AMonitorReplacedDuringDeliveryIsNotCalled)
{
    auto& keys = *environment().keyEvents;
    runtime::Subscription second;
    int secondCalls = 0;
    auto first = keys.addLocalMonitor(KeyEventType::keyDown, [&](const KeyEvent& event) {
        second.cancel();
        return std::optional(event);
    });
    second = keys.addLocalMonitor(KeyEventType::keyDown, [&](const KeyEvent& event) {
        ++secondCalls;
        return std::optional(event);
    });
    platform.keyEvents->deliverKeyEvent(keyDown(0, "a"));
    EXPECT_EQ(secondCalls, 0);
}

TEST_F(EventsTests, PostedKeyEventsReachTheirTapUnlessPostingIsRefused)
{
    auto& keys = *environment().keyEvents;
    EXPECT_TRUE(keys.postKeyEvent(keyDown(9, "v", KeyModifiers::command), EventTap::annotatedSession));
    platform.keyEvents->setPostingAllowed(false);
    EXPECT_FALSE(keys.postKeyEvent(keyDown(8, "c", KeyModifiers::command), EventTap::hid));
    ASSERT_EQ(platform.keyEvents->postedEvents().size(), 1u);
    EXPECT_EQ(platform.keyEvents->postedEvents()[0].tap, EventTap::annotatedSession);
    EXPECT_EQ(platform.keyEvents->postedEvents()[0].event.keyCode, 9);
}

TEST_F(EventsTests, TheFrontmostApplicationCopiesOnlyOnAPostedCommandCKeyDown)
{
    auto& keys = *environment().keyEvents;
    int copies = 0;
    platform.keyEvents->setCopyCommandHandler([&] { ++copies; });
    auto commandC = keyDown(8, "c", KeyModifiers::command);
    auto released = commandC;
    released.type = KeyEventType::keyUp;
    keys.postKeyEvent(keyDown(8, "c"), EventTap::hid);
    keys.postKeyEvent(keyDown(8, "C", KeyModifiers::command | KeyModifiers::shift), EventTap::hid);
    keys.postKeyEvent(keyDown(9, "v", KeyModifiers::command), EventTap::hid);
    keys.postKeyEvent(released, EventTap::hid);
    EXPECT_EQ(copies, 0);
    keys.postKeyEvent(commandC, EventTap::hid);
    EXPECT_EQ(copies, 1);
}

TEST_F(EventsTests, NotificationsReachObserversOfTheirNameOnTheMainThread)
{
    auto& center = *environment().notifications;
    std::vector<std::string> received;
    bool onMainThread = true;
    auto recording = center.addObserver("RecordingStateChanged", [&](const Notification& notification) {
        onMainThread = onMainThread && env.runtime().isMainThread();
        received.push_back(std::string(notification.userInfo.at("state").as_string()));
    });
    auto other = center.addObserver("HotkeyStateChanged", [&](const Notification&) { received.push_back("other"); });

    center.post("RecordingStateChanged", {{"state", "started"}});
    EXPECT_EQ(received, std::vector<std::string>{"started"});

    std::thread([&center] { center.post("RecordingStateChanged", {{"state", "stopped"}}); }).join();
    EXPECT_EQ(received.size(), 1u);
    env.runUntilIdle();
    EXPECT_EQ(received, (std::vector<std::string>{"started", "stopped"}));
    EXPECT_TRUE(onMainThread);

    recording.cancel();
    center.post("RecordingStateChanged", {{"state", "again"}});
    EXPECT_EQ(received.size(), 2u);
}

TEST_F(EventsTests, AnObserverMayDestroyTheCentreDuringDelivery)
{
    auto center = std::make_unique<NotificationCenter>();
    std::vector<std::string> calls;
    auto first = center->addObserver("Quit", [&](const Notification&) {
        calls.push_back("first");
        center.reset();
    });
    auto second = center->addObserver("Quit", [&](const Notification&) { calls.push_back("second"); });

    center->post("Quit");

    EXPECT_EQ(calls, std::vector<std::string>{"first"}) << "nobody is called by a centre that is gone";
    first.cancel();
    second.cancel();
}

} // namespace
} // namespace nuvlo::platform::headless
