#include "TranscriptImprovementTest.h"

#include <fmt/format.h>

#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/NumberMember.h"

namespace nuvlo::testing {

namespace {

// The meeting id of "/meetings/<id>/…", as it went out.
std::string pathMeetingId(const RecordedRequest& request)
{
    const std::string_view path = request.path;
    const auto start = std::string_view("/meetings/").size();
    return std::string(path.substr(start, path.find('/', start) - start));
}

} // namespace

TranscriptImprovementTest::TranscriptImprovementTest()
{
    logTap_ = DevLogger::shared().tap([this](const DevLogEntry& entry) {
        std::lock_guard lock(logMutex_);
        log_.push_back(entry);
    });
}

void TranscriptImprovementTest::answerWindows(WindowAnswer answer)
{
    if (!answer)
        answer = segmentOver;
    backend->handle("POST", "/meetings/{id}/retranscribe-window", [answer](const RecordedRequest& request) {
        const auto body = json::parse(request.body).as_object();
        return answer({request.parameters.at("id"), json::numberMember(body, "start_seconds").value_or(-1),
                       json::numberMember(body, "end_seconds").value_or(-1)});
    });
    backend->script("POST", "/meetings/{id}/complete-windowed-retranscription", {ScriptedAnswer::json(200, "{}")});
}

ScriptedAnswer TranscriptImprovementTest::segmentOver(const Window& window)
{
    return ScriptedAnswer::json(200, fmt::format(R"({{"segments":[{{"start":{},"end":{},"text":"{} {}-{}"}}]}})", window.start,
                                                 window.end, window.meetingId, window.start, window.end));
}

std::vector<TranscriptImprovementTest::Window> TranscriptImprovementTest::windowRequests() const
{
    std::vector<Window> windows;
    for (const auto& request : backend->requests())
        if (request.path.ends_with("/retranscribe-window")) {
            const auto body = json::parse(request.body).as_object();
            windows.push_back({pathMeetingId(request), json::numberMember(body, "start_seconds").value_or(-1),
                               json::numberMember(body, "end_seconds").value_or(-1)});
        }
    return windows;
}

std::vector<std::string> TranscriptImprovementTest::completions() const
{
    std::vector<std::string> ids;
    for (const auto& request : backend->requests())
        if (request.path.ends_with("/complete-windowed-retranscription"))
            ids.push_back(pathMeetingId(request));
    return ids;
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
