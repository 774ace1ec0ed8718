#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>

#include "Services/Hotkeys/TranscriptionHotkeyGestureState.h"

namespace nuvlo {
namespace {

using Gesture = TranscriptionHotkeyGestureState::OwnedStartGesture;

TEST(TranscriptionHotkeyGestureState, OnlyTheOwningGestureWithADeferredStopIsConsumed)
{
    boost::uuids::random_generator generate;
    const auto owner = generate();
    const auto other = generate();

    TranscriptionHotkeyGestureState empty;
    EXPECT_FALSE(empty.consumeDeferredStop(owner));

    TranscriptionHotkeyGestureState withoutStop{Gesture{owner, false}};
    EXPECT_FALSE(withoutStop.consumeDeferredStop(owner));
    EXPECT_EQ(withoutStop.ownedStartGesture, (Gesture{owner, false}));

    TranscriptionHotkeyGestureState deferred{Gesture{owner, true}};
    EXPECT_FALSE(deferred.consumeDeferredStop(other));
    EXPECT_EQ(deferred.ownedStartGesture, (Gesture{owner, true}));
    EXPECT_TRUE(deferred.consumeDeferredStop(owner));
    EXPECT_FALSE(deferred.ownedStartGesture.has_value());
    EXPECT_FALSE(deferred.consumeDeferredStop(owner));
}

} // namespace
} // namespace nuvlo
