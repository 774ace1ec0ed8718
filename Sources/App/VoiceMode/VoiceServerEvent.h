// The events the backend sends on the voice socket as text frames, and what they carry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace nuvlo {

enum class VoiceServerState { idle, engaged, thinking, speaking, suspended };

std::optional<VoiceServerState> voiceServerState(std::string_view raw);

struct VoiceEnrollmentProgress {
    double seconds = 0;
    std::int64_t segments = 0;
    double targetSeconds = 20.0;
    std::string prompt;
    bool operator==(const VoiceEnrollmentProgress&) const = default;
};

struct VoiceServerEvent {
    struct Ready {
        std::string mode;
        std::string entryMode;
        std::string voice;
        bool operator==(const Ready&) const = default;
    };
    struct State {
        VoiceServerState state;
        bool operator==(const State&) const = default;
    };
    struct Heard {
        std::string text;
        bool operator==(const Heard&) const = default;
    };
    struct SpeechStart {
        std::uint32_t id;
        std::string text;
        bool operator==(const SpeechStart&) const = default;
    };
    struct SpeechEnd {
        std::uint32_t id;
        bool operator==(const SpeechEnd&) const = default;
    };
    struct Earcon {
        std::string name;
        bool operator==(const Earcon&) const = default;
    };
    struct EnrollmentProgress {
        VoiceEnrollmentProgress progress;
        bool operator==(const EnrollmentProgress&) const = default;
    };
    struct EnrollmentComplete {
        double seconds;
        std::int64_t segments;
        bool operator==(const EnrollmentComplete&) const = default;
    };
    struct Error {
        std::string code;
        std::string message;
        bool operator==(const Error&) const = default;
    };
    struct Closed {
        std::string reason;
        bool operator==(const Closed&) const = default;
    };
    struct StopPlayback {
        bool operator==(const StopPlayback&) const = default;
    };

    std::variant<Ready, State, Heard, SpeechStart, SpeechEnd, Earcon, EnrollmentProgress, EnrollmentComplete, Error,
                 Closed, StopPlayback>
        event;
    bool operator==(const VoiceServerEvent&) const = default;

    // None for anything it does not accept; never reports why.
    static std::optional<VoiceServerEvent> decode(std::string_view text);
};

} // namespace nuvlo
