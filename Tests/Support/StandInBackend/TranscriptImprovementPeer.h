// The backend's improvement of meeting transcripts on the stand-in: post-processing starts
// (accepted) with their status sockets playing scripted frames, re-transcribed windows answered
// from each request (one segment over the window, "<id> <start>-<end>", unless a test answers
// otherwise), completion marks and the model preload (accepted). It reads back the windows and
// marks it received.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Support/StandInBackend/StandInBackend.h"

namespace nuvlo::testing {

class TranscriptImprovementPeer {
public:
    struct Window {
        std::string meetingId;  // as it went out, percent-encoded
        double start = 0;
        double end = 0;
        bool operator==(const Window&) const = default;
    };
    using WindowAnswer = std::function<ScriptedAnswer(const Window&)>;

    explicit TranscriptImprovementPeer(StandInBackend& backend);

    // Windows from now on are answered by `answer` on the stand-in's thread.
    void answerWindows(WindowAnswer answer);
    static ScriptedAnswer segmentOver(const Window& window);
    // The status socket of one meeting's post-processing: `frames`, then it stays open.
    void scriptStatusStream(const std::string& meetingId, std::vector<ScriptedFrame> frames);

    std::vector<Window> windows() const;
    // The meeting ids marked complete, in order.
    std::vector<std::string> completions() const;
    // The post-processing starts' targets, in order.
    std::vector<std::string> postProcessingStarts() const;

private:
    StandInBackend& backend_;
};

} // namespace nuvlo::testing
