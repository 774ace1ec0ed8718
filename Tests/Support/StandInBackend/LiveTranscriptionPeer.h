// The backend's live transcription socket on the stand-in: it records each connection's
// upgrade (query and token), sends a first message (or none), counts the audio bytes of each
// connection and acknowledges them by policy, and joins every connection's audio to what the
// earlier ones of the same source ("audio_source", the microphone when absent) delivered, at the
// position its stream timing announces, reporting gaps, overlaps and overlapping bytes that
// disagree. Both sources may be connected at once. Drops and refusals are the stand-in's own
// (dropConnections, stopListening).
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

class LiveTranscriptionPeer {
public:
    static constexpr const char* path = "/whisper-live/asr";
    static constexpr const char* microphoneSource = "Microphone";
    static constexpr const char* recordingOnlyMessage =
        R"({"lines":[],"remaining_time_transcription":0,"remaining_time_diarization":0,"status":"recording_only"})";

    enum class Acknowledging {
        perFrame,   // every audio frame
        everyNth,   // every `n`th audio frame
        firstN,     // each of the first `n` audio frames, then none
        never,
    };

    struct Policy {
        std::optional<std::string> firstMessage = std::string(recordingOnlyMessage);  // none: silent until asked
        runtime::Duration firstMessageDelay{};
        Acknowledging acknowledging = Acknowledging::perFrame;
        std::size_t n = 1;
        // Reading stops after this many audio frames (a peer that stalls); the connection stays open.
        std::optional<std::size_t> stopReadingAfter;
        // The connection drops (no close frame) at this audio frame, after its acknowledgement.
        std::optional<std::size_t> dropAfter;
    };

    // One audio frame and the places that the stream timing and the clock markers sent since the
    // frame before named for it, in order.
    struct AudioFrame {
        std::vector<double> places;
        std::string bytes;
    };

    struct Connection {
        RecordedRequest upgrade;
        std::string source;                      // its "audio_source"
        std::uint64_t audioBytes = 0;
        std::size_t audioFrames = 0;
        std::vector<std::uint64_t> acknowledgements;
        std::vector<std::string> texts;          // control messages, in order
        std::size_t audioBeforeTiming = 0;       // audio frames that came before any stream timing
        std::size_t misplacedMarkers = 0;        // clock markers whose time is not where the next frame goes
        std::optional<std::uint64_t> joinedAt;   // position of its first audio byte in the joined stream
        std::uint64_t overlapBytes = 0;          // bytes sent again that the joined stream already held
        std::uint64_t disagreeingBytes = 0;      // of those, bytes that differ
        std::uint64_t gapBytes = 0;              // bytes missing before its audio
        bool terminated = false;                 // a "force_terminate" came
        std::size_t audioAfterTerminate = 0;     // audio frames that came after it
        std::vector<AudioFrame> frames;          // every audio frame, in order
    };

    // Scripts the path on `backend`; connections made after `setPolicy` follow the new policy.
    LiveTranscriptionPeer(StandInBackend& backend, Policy policy);
    explicit LiveTranscriptionPeer(StandInBackend& backend);
    void setPolicy(Policy policy);
    // Connections of `source` made from now on follow `policy` but for the first message.
    void setSourcePolicy(std::string source, Policy policy);

    std::vector<Connection> connections() const;
    std::vector<Connection> connections(const std::string& source) const;
    std::size_t connectionCount() const;
    std::string joinedAudio(const std::string& source = microphoneSource) const;

private:
    struct State;
    std::shared_ptr<State> state_;
    StandInBackend& backend_;
};

} // namespace nuvlo::testing
