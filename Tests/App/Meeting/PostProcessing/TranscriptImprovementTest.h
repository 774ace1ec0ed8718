// A meeting recorder whose transcript the stand-in improves: the re-transcription windows it asks
// for, answered from each request, and the texts it shows and logs on the way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../Recorder/LiveRecorderTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/APIClient/APIError.h"

namespace nuvlo::testing {

class TranscriptImprovementTest : public LiveRecorderTest {
protected:
    struct Window {
        std::string meetingId;
        double start = 0;
        double end = 0;
        bool operator==(const Window&) const = default;
    };
    using WindowAnswer = std::function<ScriptedAnswer(const Window&)>;

    // Each window answered 200 with one segment over it, "<id> <start>-<end>", unless `answer` is given.
    void answerWindows(WindowAnswer answer = {});
    static ScriptedAnswer segmentOver(const Window& window);
    // The windows asked for so far, in order.
    std::vector<Window> windowRequests() const;
    // The meeting ids whose windowed re-transcription was marked complete, in order.
    std::vector<std::string> completions() const;
    // Every window status message and post-processing message, as they were published.
    void followTexts();
    std::vector<std::string> statusTexts;
    std::vector<std::string> postProcessingTexts;
    std::vector<std::string> loggedWith(DevLogLevel level) const;
    // A complete line at [start, end] on the timeline.
    static meeting::TranscriptionLine timedLine(std::string id, double start, double end);
    static std::vector<std::string> ids(const std::vector<meeting::TranscriptionLine>& lines);

private:
    std::vector<runtime::Subscription> textTaps_;
    runtime::Subscription logTap_;
    mutable std::mutex logMutex_;
    std::vector<DevLogEntry> log_;

protected:
    TranscriptImprovementTest();
};

} // namespace nuvlo::testing
