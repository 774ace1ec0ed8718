#include "TranscriptImprovementTest.h"

namespace nuvlo::testing {

TranscriptImprovementTest::TranscriptImprovementTest()
{
    logTap_ = DevLogger::shared().tap([this](const DevLogEntry& entry) {
        std::lock_guard lock(logMutex_);
        log_.push_back(entry);
    });
}

void TranscriptImprovementTest::followTexts()
{
    textTaps_.push_back(model().windowRetranscriptionStatus.subscribeToChanges([this](const auto& status) {
        statusTexts.push_back(status ? status->message : "(none)");
    }));
    textTaps_.push_back(model().postProcessingMessage.subscribeToChanges(
        [this](const std::string& text) { postProcessingTexts.push_back(text); }));
}

std::vector<std::string> TranscriptImprovementTest::loggedWith(DevLogLevel level) const
{
    std::lock_guard lock(logMutex_);
    std::vector<std::string> lines;
    for (const auto& entry : log_)
        if (entry.level == level && entry.context == meeting::LiveTranscriptionViewModel::logContext)
            lines.push_back(entry.text);
    return lines;
}

MeetingListItem TranscriptImprovementTest::meetingOfTwoSources(std::string id, std::string microphoneId,
                                                               std::string microphoneStart, std::string systemId,
                                                               std::string systemStart)
{
    MeetingListItem meeting;
    meeting.id = std::move(id);
    MeetingMember microphone;
    microphone.id = std::move(microphoneId);
    microphone.source = "Microphone";
    microphone.startTime = std::move(microphoneStart);
    MeetingMember system;
    system.id = std::move(systemId);
    system.source = "system_audio";
    system.startTime = std::move(systemStart);
    meeting.members = std::vector{microphone, system};
    return meeting;
}

meeting::TranscriptionLine TranscriptImprovementTest::timedLine(std::string id, double start, double end)
{
    meeting::TranscriptionLine line;
    line.id = id;
    line.text = std::move(id);
    line.timelineStartSeconds = start;
    line.timelineEndSeconds = end;
    line.lineComplete = true;
    return line;
}

std::vector<std::string> TranscriptImprovementTest::ids(const std::vector<meeting::TranscriptionLine>& lines)
{
    std::vector<std::string> result;
    for (const auto& line : lines)
        result.push_back(line.id);
    return result;
}

} // namespace nuvlo::testing
