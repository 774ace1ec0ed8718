// A meeting recorder whose transcript the stand-in improves, and the texts it shows and logs on the way.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "../Recorder/LiveRecorderTest.h"
#include "Platform/JSON/JSONParser.h"
#include "Services/APIClient/APIError.h"
#include "Support/StandInBackend/TranscriptImprovementPeer.h"

namespace nuvlo::testing {

class TranscriptImprovementTest : public LiveRecorderTest {
protected:
    using Peer = TranscriptImprovementPeer;
    using Window = Peer::Window;
    TranscriptImprovementPeer improvement{*backend};

    // Every window status message and post-processing message, as they were published.
    void followTexts();
    std::vector<std::string> statusTexts;
    std::vector<std::string> postProcessingTexts;
    std::vector<std::string> loggedWith(DevLogLevel level) const;
    // A history item whose members are the microphone's and the system audio's meetings.
    static MeetingListItem meetingOfTwoSources(std::string id, std::string microphoneId, std::string microphoneStart,
                                               std::string systemId, std::string systemStart);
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
