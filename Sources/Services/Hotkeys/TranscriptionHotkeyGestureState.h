// Ties the double press that started a dictation to the release of the same gesture, so that
// push-to-talk also works when the key comes up before the recording runs. Main thread only.
#pragma once

#include <optional>

#include <boost/uuid/uuid.hpp>

namespace nuvlo {

struct TranscriptionHotkeyGestureState {
    using GestureID = boost::uuids::uuid;

    struct OwnedStartGesture {
        GestureID id{};
        // Released as push-to-talk before the recording had started.
        bool hasDeferredStop = false;
        bool operator==(const OwnedStartGesture&) const = default;
    };

    // What a press of the transcription hot key does; only `start` carries a gesture.
    struct PressAction {
        enum class Kind { start, cancelStartup, stopRecording, none };
        Kind kind = Kind::none;
        GestureID gestureID{};

        static PressAction start(GestureID id) { return {Kind::start, id}; }
        static PressAction cancelStartup() { return {Kind::cancelStartup, {}}; }
        static PressAction stopRecording() { return {Kind::stopRecording, {}}; }
        static PressAction none() { return {}; }
        bool operator==(const PressAction&) const = default;
    };

    // What a release does; only `deferStop` carries a gesture.
    struct ReleaseAction {
        enum class Kind { deferStop, stopRecording, none };
        Kind kind = Kind::none;
        GestureID gestureID{};

        static ReleaseAction deferStop(GestureID id) { return {Kind::deferStop, id}; }
        static ReleaseAction stopRecording() { return {Kind::stopRecording, {}}; }
        static ReleaseAction none() { return {}; }
        bool operator==(const ReleaseAction&) const = default;
    };

    // The dictation widget as the hot key sees it; the raw values are part of the contract.
    enum class ControllerState { idle = 0, starting = 1, recording = 2, processing = 3, failed = 4 };

    std::optional<OwnedStartGesture> ownedStartGesture{};

    // True, and the gesture cleared, when `id` owns the gesture and its stop was deferred.
    bool consumeDeferredStop(const GestureID& id);
    void clearOwnedStartGesture() { ownedStartGesture.reset(); }

    bool operator==(const TranscriptionHotkeyGestureState&) const = default;
};

} // namespace nuvlo
