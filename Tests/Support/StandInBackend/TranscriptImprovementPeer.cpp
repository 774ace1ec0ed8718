#include "Support/StandInBackend/TranscriptImprovementPeer.h"

#include <boost/json/parse.hpp>
#include <fmt/format.h>

namespace nuvlo::testing {

namespace {

std::string requestMeetingId(const RecordedRequest& request)
{
    const std::string_view path = request.path;
    const auto start = std::string_view("/meetings/").size();
    return std::string(path.substr(start, path.find('/', start) - start));
}

double bodyNumber(const boost::json::object& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    return value && value->is_number() ? value->to_number<double>() : -1;
}

TranscriptImprovementPeer::Window requestedWindow(const RecordedRequest& request)
{
    boost::system::error_code error;
    const auto body = boost::json::parse(request.body, error);
    const boost::json::object empty;
    const auto& object = !error && body.is_object() ? body.get_object() : empty;
    return {requestMeetingId(request), bodyNumber(object, "start_seconds"), bodyNumber(object, "end_seconds")};
}

} // namespace

TranscriptImprovementPeer::TranscriptImprovementPeer(StandInBackend& backend) : backend_(backend)
{
    answerWindows(segmentOver);
    backend_.script("POST", "/meetings/{id}/post-process", {ScriptedAnswer::json(200, R"({"status":"started"})")});
    backend_.script("POST", "/meetings/{id}/complete-windowed-retranscription", {ScriptedAnswer::json(200, R"({"status":"success"})")});
    backend_.script("POST", "/meetings/prepare-retranscription-model", {ScriptedAnswer::json(200, R"({"status":"ready"})")});
}

void TranscriptImprovementPeer::answerWindows(WindowAnswer answer)
{
    backend_.handle("POST", "/meetings/{id}/retranscribe-window",
                    [answer = std::move(answer)](const RecordedRequest& request) { return answer(requestedWindow(request)); });
}

ScriptedAnswer TranscriptImprovementPeer::segmentOver(const Window& window)
{
    return ScriptedAnswer::json(200, fmt::format(R"({{"segments":[{{"start":{},"end":{},"text":"{} {}-{}"}}]}})", window.start,
                                                 window.end, window.meetingId, window.start, window.end));
}

void TranscriptImprovementPeer::scriptStatusStream(const std::string& meetingId, std::vector<ScriptedFrame> frames)
{
    WebSocketScript script;
    script.echo = false;
    script.frames = std::move(frames);
    backend_.scriptWebSocket("/meetings/" + meetingId + "/post-process/status", std::move(script));
}

std::vector<TranscriptImprovementPeer::Window> TranscriptImprovementPeer::windows() const
{
    std::vector<Window> windows;
    for (const auto& request : backend_.requests())
        if (request.path.ends_with("/retranscribe-window"))
            windows.push_back(requestedWindow(request));
    return windows;
}

std::vector<std::string> TranscriptImprovementPeer::completions() const
{
    std::vector<std::string> ids;
    for (const auto& request : backend_.requests())
        if (request.path.ends_with("/complete-windowed-retranscription"))
            ids.push_back(requestMeetingId(request));
    return ids;
}

std::vector<std::string> TranscriptImprovementPeer::postProcessingStarts() const
{
    std::vector<std::string> targets;
    for (const auto& request : backend_.requests())
        if (request.path.ends_with("/post-process"))
            targets.push_back(request.target);
    return targets;
}

} // namespace nuvlo::testing
