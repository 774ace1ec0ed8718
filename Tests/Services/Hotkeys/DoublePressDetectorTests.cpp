#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Services/Hotkeys/DoublePressDetector.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using platform::KeyModifiers;
using platform::headless::KeyEventTarget;

class DoublePressDetectorTest : public testing::PlatformTest {
protected:
    DoublePressDetectorTest()
    {
        // Start on a whole second, so quarter-second steps are exact.
        const auto wall = env.clock().wallNow().time_since_epoch();
        env.fastForwardBy(std::chrono::ceil<std::chrono::seconds>(wall) - wall);
    }

    // Registers `key` recording its double presses and, with `tracksHold`, its holds.
    void watch(ModifierKey key, std::optional<double> threshold, bool tracksHold = false)
    {
        DoublePressDetector::ReleaseCallback onRelease;
        if (tracksHold)
            onRelease = [this](ModifierKey released, double hold) { holds.push_back({released, hold}); };
        detector->registerCallback(key, threshold, [this](ModifierKey pressed) { doublePresses.push_back(pressed); },
                                   onRelease);
    }

    void flags(KeyModifiers modifiers, KeyEventTarget target = KeyEventTarget::otherApplication)
    {
        platform.keyEvents->sendFlagsChanged(modifiers, target);
        env.runUntilIdle();
    }

    // Down and up at the current time, then time moves on by `gap`.
    void tap(KeyModifiers modifier, runtime::Duration gap)
    {
        flags(modifier);
        flags(KeyModifiers::none);
        env.fastForwardBy(gap);
    }

    std::shared_ptr<DoublePressDetector> detector = DoublePressDetector::make();
    std::vector<ModifierKey> doublePresses;
    std::vector<std::pair<ModifierKey, double>> holds;
};

TEST_F(DoublePressDetectorTest, TheSecondPressCountsFromTheFirstPressAndStartsANewSequenceWhenLate)
{
    watch(ModifierKey::command, 0.2);
    tap(KeyModifiers::command, 250ms); // 0.00
    tap(KeyModifiers::command, 150ms); // 0.25: too late, a new first press
    EXPECT_TRUE(doublePresses.empty());
    tap(KeyModifiers::command, 100ms); // 0.40: 0.15 after 0.25
    EXPECT_EQ(doublePresses, std::vector{ModifierKey::command});

    // A third press after a double press begins a new sequence.
    tap(KeyModifiers::command, 100ms);
    EXPECT_EQ(doublePresses.size(), 1u);
    tap(KeyModifiers::command, 0ms);
    EXPECT_EQ(doublePresses.size(), 2u);
}

TEST_F(DoublePressDetectorTest, ThresholdEdges)
{
    watch(ModifierKey::option, 0.25);
    tap(KeyModifiers::option, 250ms);
    tap(KeyModifiers::option, 1s); // exactly the threshold
    EXPECT_EQ(doublePresses.size(), 1u);

    // Without a threshold of its own the default 0.3 applies; a long hold of the first press
    // does not matter, only the time between the presses.
    watch(ModifierKey::command, std::nullopt);
    flags(KeyModifiers::command);
    env.fastForwardBy(500ms);
    flags(KeyModifiers::none);
    env.fastForwardBy(50ms);
    flags(KeyModifiers::command); // 0.55 after the first press
    EXPECT_EQ(doublePresses.size(), 1u);
    flags(KeyModifiers::none);
    env.fastForwardBy(250ms);
    tap(KeyModifiers::command, 0ms);
    EXPECT_EQ(doublePresses.size(), 2u);
}

TEST_F(DoublePressDetectorTest, CopyThenPasteIsADoublePressOfCommandInThisApplicationToo)
{
    watch(ModifierKey::command, std::nullopt);
    flags(KeyModifiers::command, KeyEventTarget::thisApplication);
    flags(KeyModifiers::none, KeyEventTarget::thisApplication);
    env.fastForwardBy(200ms);
    flags(KeyModifiers::command, KeyEventTarget::thisApplication);
    EXPECT_EQ(doublePresses, std::vector{ModifierKey::command});
}

TEST_F(DoublePressDetectorTest, BothModifiersInOneChangeAreHandledOptionFirst)
{
    watch(ModifierKey::command, std::nullopt);
    watch(ModifierKey::option, std::nullopt);
    tap(KeyModifiers::command | KeyModifiers::option, 100ms);
    tap(KeyModifiers::command | KeyModifiers::option, 0ms);
    EXPECT_EQ(doublePresses, (std::vector{ModifierKey::option, ModifierKey::command}));
}

TEST_F(DoublePressDetectorTest, HoldsAreTrackedOnlyWithAReleaseCallback)
{
    watch(ModifierKey::command, 0.2, /*tracksHold=*/true);
    watch(ModifierKey::option, std::nullopt);
    tap(KeyModifiers::command, 150ms);
    flags(KeyModifiers::command);
    env.fastForwardBy(1s);
    flags(KeyModifiers::none);
    ASSERT_EQ(holds.size(), 1u);
    EXPECT_EQ(holds[0].first, ModifierKey::command);
    EXPECT_NEAR(holds[0].second, 1.0, 1e-6);

    tap(KeyModifiers::option, 100ms);
    tap(KeyModifiers::option, 0ms);
    EXPECT_EQ(holds.size(), 1u);

    // Registering again replaces the callback and threshold but keeps the release callback.
    watch(ModifierKey::command, std::nullopt);
    EXPECT_TRUE(detector->hasReleaseCallback(ModifierKey::command));
    EXPECT_EQ(detector->threshold(ModifierKey::command), std::nullopt);
}

TEST_F(DoublePressDetectorTest, SuspensionIgnoresChangesAndClearingStopsMonitoring)
{
    watch(ModifierKey::command, std::nullopt);
    flags(KeyModifiers::command);
    detector->isSuspended = true;
    flags(KeyModifiers::none);
    flags(KeyModifiers::command);
    EXPECT_TRUE(doublePresses.empty());
    detector->isSuspended = false;
    detector->forgetPendingPresses();
    // The modifier still held counts as freshly down at the next change that includes it.
    flags(KeyModifiers::command | KeyModifiers::shift);
    EXPECT_TRUE(doublePresses.empty());

    EXPECT_EQ(platform.keyEvents->globalMonitorCount(), 1u);
    detector->clearAllCallbacks();
    EXPECT_FALSE(detector->isActive());
    EXPECT_EQ(platform.keyEvents->globalMonitorCount(), 0u);
    EXPECT_EQ(platform.keyEvents->localMonitorCount(), 0u);
}

TEST_F(DoublePressDetectorTest, AHoldOutlivesClearingAndSuspensionUntilItsRelease)
{
    for (const bool suspended : {false, true}) {
        SCOPED_TRACE(suspended ? "cleared while suspended" : "cleared");
        holds.clear();
        watch(ModifierKey::command, std::nullopt, true);
        tap(KeyModifiers::command, 100ms);
        flags(KeyModifiers::command);
        env.fastForwardBy(1s);
        detector->isSuspended = suspended;
        detector->clearAllCallbacks();
        EXPECT_TRUE(detector->isActive()) << "the hold is still followed";
        // Another modifier comes and goes meanwhile; only the held one's release counts.
        flags(KeyModifiers::command | KeyModifiers::shift);
        flags(KeyModifiers::command);
        flags(KeyModifiers::none);
        ASSERT_EQ(holds.size(), 1u);
        EXPECT_NEAR(holds[0].second, 1.0, 1e-6);
        EXPECT_FALSE(detector->isActive());
        detector->isSuspended = false;
        detector->forgetPendingPresses();
    }

    // A suspension ended while the second press is held still sees its release.
    holds.clear();
    watch(ModifierKey::command, std::nullopt, true);
    tap(KeyModifiers::command, 100ms);
    flags(KeyModifiers::command);
    detector->isSuspended = true;
    detector->isSuspended = false;
    detector->forgetPendingPresses();
    env.fastForwardBy(1s);
    flags(KeyModifiers::none);
    EXPECT_EQ(holds.size(), 1u);

    // A release kept for a hold goes with it: the modifier's next registration has none.
    tap(KeyModifiers::command, 100ms);
    flags(KeyModifiers::command);
    detector->clearAllCallbacks();
    watch(ModifierKey::command, std::nullopt);
    flags(KeyModifiers::none);
    EXPECT_EQ(holds.size(), 2u);
    EXPECT_FALSE(detector->hasReleaseCallback(ModifierKey::command));
}

TEST_F(DoublePressDetectorTest, WithoutInputMonitoringOnlyThisApplicationsChangesAreSeen)
{
    platform.keyEvents->setInputMonitoringGranted(false);
    watch(ModifierKey::command, std::nullopt);
    EXPECT_TRUE(detector->isActive());
    tap(KeyModifiers::command, 100ms);
    tap(KeyModifiers::command, 0ms);
    EXPECT_TRUE(doublePresses.empty());
    flags(KeyModifiers::command, KeyEventTarget::thisApplication);
    flags(KeyModifiers::none, KeyEventTarget::thisApplication);
    flags(KeyModifiers::command, KeyEventTarget::thisApplication);
    EXPECT_EQ(doublePresses.size(), 1u);
}

} // namespace
} // namespace nuvlo
