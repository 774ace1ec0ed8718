// A start under way holds its meeting for every entry point. With three listed meetings (two
// single, one group of a microphone and a system-audio member), a page start, a calendar or armed
// launch or a resume waits on a late settings read, a resume's read fails, or a cancel waits on
// its discard, while the person opens, launches, starts anew, resumes, deletes or changes the
// sources. Whatever the order, every socket names the meeting it records, the window and the stop
// show it, a cancel discards only its own parts, no request touches a listed meeting the person
// did not act on, and a start that did not take leaves no resumed part or binding.
#include <map>
#include <set>

#include <boost/url/parse.hpp>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "MeetingWindowsTest.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using meeting::MeetingBridgeIntent;

enum class Under { pageStart, calendarLaunch, armedLaunch, resume, failedResume, slowCancel };
enum class Entry { openSingle, openGroup, calendarLaunch, armedLaunch, newMeeting, resume, deleteOther, sources };
// How the person ends the recording that runs.
enum class End { stop, cancel };

const std::set<std::string> listedIds{"A", "B", "G", "g1", "g2"};
const std::set<std::string> listedSessions{"sA", "sB", "sG"};

std::string row(const std::string& id, const std::string& extra)
{
    return fmt::format(R"({{"id":"{0}","name":"Meeting {0}","participants":["Ada"],"start_time":"2024-05-01T10:00:00Z",)"
                       R"("is_post_processed":true,"duration_seconds":30{1}}})",
                       id, extra);
}

std::map<std::string, std::string> queryOf(const std::string& target)
{
    std::map<std::string, std::string> items;
    if (const auto parsed = boost::urls::parse_origin_form(target))
        for (const auto& param : parsed->params())
            items[param.key] = param.value;
    return items;
}

class MeetingStartUnderWayTest : public MeetingWindowsTest,
                                 public ::testing::WithParamInterface<std::tuple<Under, Entry, End>> {
protected:
    // The recording a row expects, by its name and whether it continues A.
    struct Expected {
        std::string name;
        bool resumesA = false;
    };

    MeetingStartUnderWayTest()
    {
        captureGlobalOutput(platform::audio::AudioStreamBasicDescription::float32(48'000, 2, true));
        backend->script("GET", "/meetings",
                        {ScriptedAnswer::json(200, "[" + row("A", R"(,"session_id":"sA")") + ","
                                                       + row("B", R"(,"session_id":"sB")") + ","
                                                       + row("G", R"(,"session_id":"sG","members":[)"
                                                                  R"({"id":"g1","source":"microphone","is_post_processed":true,"recording_part_index":0},)"
                                                                  R"({"id":"g2","source":"SystemAudio","is_post_processed":true,"recording_part_index":0}])")
                                                       + "]")});
        for (const char* id : {"A", "B", "g1", "g2"})
            backend->script("GET", std::string("/meetings/") + id,
                            {ScriptedAnswer::json(200, fmt::format(R"({{"metadata":{},"transcript":{{"meeting_id":"{}","segments":)"
                                                                   R"([{{"start":1,"end":2,"text":"Hello from {}.","speaker":0}}]}}}})",
                                                                   row(id, ""), id, id))});
        backend->script("GET", "/meetings/{id}/analyses", {ScriptedAnswer::json(200, "[]")});
        backend->handle("DELETE", "/meetings/{id}", [](const RecordedRequest&) { return ScriptedAnswer::json(200, "{}"); });
        backend->handle("POST", "/meetings/{id}/discard-recording", [](const RecordedRequest&) {
            return ScriptedAnswer::json(200, R"({"status":"success"})").after(2s);
        });
        page_ = openAttachedPage();
        postFromPage(*page_.web, boost::json::object{{"type", "reactReady"}, {"protocolVersion", 4}});
        model().transcriptionState.set(meeting::TranscriptionState::idle);
        model().isViewingPastMeeting.set(false);
        complete(model().loadMeetingHistory());
        coordinator->onDetectedLaunchRefused = [this](const DetectedMeetingInfo& info) {
            offeredAgain_.push_back(info.calendarTitle.value_or(""));
        };
    }

    template <class T>
    void complete(boost::asio::awaitable<T> task)
    {
        StartedTask<T> started(std::move(task));
        waitFor([&] { return started.done(); });
    }

    void press(MeetingBridgeIntent intent, boost::json::object payload = {})
    {
        coordinator->handleWebIntent(intent, payload);
        env.runUntilIdle();
    }

    void settings(runtime::Duration late, int status = 200)
    {
        auto answer = ScriptedAnswer::json(status, R"({"status":"success","settings":)" + settingsJSON + "}");
        backend->script("GET", "/settings/transcription", {late > 0s ? std::move(answer).after(late) : answer});
    }

    void settleFor(runtime::Duration span)
    {
        for (auto passed = 0ms; passed < span; passed += 100ms) {
            env.fastForwardBy(100ms);
            env.settle();
        }
    }

    void open(const std::string& id)
    {
        press(MeetingBridgeIntent::selectMeeting, {{"meetingId", id}});
        env.settle();
    }

    void calendarLaunch(const char* title)
    {
        coordinator->showWithCalendarContext(detected(
            fmt::format(R"({{"app_name":"Calendar","calendar_title":"{}","calendar_join_url":"https://meet.example.com/x"}})", title)));
        env.runUntilIdle();
    }

    void armedLaunch(const char* title)
    {
        coordinator->showAndStart(
            detected(fmt::format(R"({{"app_name":"Talk","bundle_id":"com.example.talk","calendar_title":"{}"}})", title)));
        env.runUntilIdle();
    }

    // The start the row's entry meets, under way when this returns; what it records, if anything.
    std::optional<Expected> beginUnder(Under under)
    {
        const auto reads = requestsTo("/settings/transcription").size();
        const auto waitForRead = [&] { waitFor([&] { return requestsTo("/settings/transcription").size() > reads; }); };
        switch (under) {
        case Under::pageStart: {
            const auto name = model().meetingName.get();
            settings(1500ms);
            press(MeetingBridgeIntent::toggleRecording);
            waitForRead();
            return Expected{name};
        }
        case Under::calendarLaunch:
            settings(1500ms);
            calendarLaunch("Weekly sync");
            waitForRead();
            return Expected{"Weekly sync"};
        case Under::armedLaunch:
            settings(1500ms);
            armedLaunch("Standup");
            waitForRead();
            return Expected{"Standup"};
        case Under::resume:
        case Under::failedResume:
            open("A");
            EXPECT_EQ(model().meetingName.get(), "Meeting A");
            settings(1500ms, under == Under::resume ? 200 : 500);
            press(MeetingBridgeIntent::resumeMeeting);
            waitForRead();
            if (under == Under::resume)
                return Expected{"Meeting A", true};
            settleFor(2s);
            EXPECT_FALSE(model().isRecording.get());
            settings(0s);
            return std::nullopt;
        case Under::slowCancel:
            settings(0s);
            press(MeetingBridgeIntent::toggleRecording);
            waitFor([&] { return model().connectionState.get() == meeting::ConnectionState::recording; });
            for (const auto& id : {model().microphoneMeetingId.get(), model().systemAudioMeetingId.get()})
                if (id)
                    cancelled_.insert(*id);
            press(MeetingBridgeIntent::cancelRecording);
            EXPECT_TRUE(model().isCancellingRecording());
            return std::nullopt;
        }
        return std::nullopt;
    }

    // What the entry records when it is let through; none when it records nothing.
    std::optional<Expected> enter(Entry entry)
    {
        switch (entry) {
        case Entry::openSingle:
            open("B");
            break;
        case Entry::openGroup:
            open("G");
            break;
        case Entry::calendarLaunch:
            calendarLaunch("Board review");
            return Expected{"Board review"};
        case Entry::armedLaunch:
            armedLaunch("Retro");
            return Expected{"Retro"};
        case Entry::newMeeting:
            press(MeetingBridgeIntent::startNewMeeting);
            break;
        case Entry::resume:
            press(MeetingBridgeIntent::resumeMeeting);
            break;
        case Entry::deleteOther:
            press(MeetingBridgeIntent::deleteMeeting, {{"meetingId", "B"}});
            break;
        case Entry::sources:
            press(MeetingBridgeIntent::setAudioSource, {{"enableMicrophone", false}});
            break;
        }
        return std::nullopt;
    }

    // Every socket opened from `from` on names the expected recording and nothing listed; the
    // meetings they record count as the recording's own.
    void expectSockets(std::size_t from, const Expected& expected)
    {
        const auto sockets = backend->sockets();
        ASSERT_GT(sockets.size(), from);
        for (std::size_t index = from; index < sockets.size(); ++index) {
            auto query = queryOf(sockets[index].upgrade.target);
            recorded_.insert(query["meeting_id"]);
            SCOPED_TRACE(sockets[index].upgrade.target);
            EXPECT_TRUE(query["meeting_name"].starts_with(expected.name + " - "));
            EXPECT_FALSE(listedIds.contains(query["meeting_id"]));
            EXPECT_EQ(query["recording_mode"], expected.resumesA ? "resume" : "fresh");
            EXPECT_EQ(query.contains("resumed_from_meeting_id") ? query["resumed_from_meeting_id"] : "(none)",
                      expected.resumesA ? "A" : "(none)");
            if (expected.resumesA) {
                EXPECT_EQ(query["session_id"], "sA");
            } else {
                EXPECT_FALSE(listedSessions.contains(query["session_id"]));
            }
        }
    }

    // Changes to a listed meeting: only what the person asked for of it.
    void expectNoListedMeetingTouched(Entry entry)
    {
        for (const auto& request : backend->requests()) {
            if (request.method == "GET" || !request.path.starts_with("/meetings/"))
                continue;
            if (entry == Entry::deleteOther && request.method == "DELETE" && request.path == "/meetings/B")
                continue;
            const auto id = request.path.substr(std::string_view("/meetings/").size(),
                                                request.path.find('/', std::string_view("/meetings/").size())
                                                    - std::string_view("/meetings/").size());
            EXPECT_FALSE(listedIds.contains(id)) << request.method << " " << request.path;
            if (request.path.ends_with("/discard-recording")) {
                EXPECT_TRUE(cancelled_.contains(id)) << "discarded " << id;
            }
        }
    }

    MeetingWindowsTest::AttachedPage page_;
    std::vector<std::string> offeredAgain_;
    std::set<std::string> cancelled_;
    std::set<std::string> recorded_;
};

TEST_P(MeetingStartUnderWayTest, EveryEntryPointLeavesTheStartUnderWayItsOwnMeeting)
{
    const auto [under, entry, end] = GetParam();
    const bool underWay = under != Under::failedResume && under != Under::slowCancel;
    const bool launch = entry == Entry::calendarLaunch || entry == Entry::armedLaunch;
    const auto socketsBefore = backend->sockets().size();
    auto expected = beginUnder(under);
    const auto socketsAtEntry = backend->sockets().size();
    const auto requestsAtEntry = backend->requests().size();
    auto admitted = enter(entry);
    // A launch meets a start under way or a cancel: refused and offered again, it sets nothing.
    if (launch && (underWay || under == Under::slowCancel)) {
        EXPECT_EQ(offeredAgain_, std::vector<std::string>{admitted->name});
        admitted.reset();
    }
    if (!expected)
        expected = admitted;
    // The start under way records with the sources it was admitted with.
    if (underWay) {
        EXPECT_TRUE(model().enableMicrophone.get());
    }
    settleFor(4s);

    auto& recorder = model();
    if (underWay && (entry == Entry::openSingle || entry == Entry::openGroup)) {
        const auto requests = backend->requests();
        for (std::size_t index = requestsAtEntry; index < requests.size(); ++index) {
            EXPECT_FALSE(requests[index].path.starts_with("/meetings/g") || requests[index].path.starts_with("/meetings/B"))
                << "opened during the start: " << requests[index].path;
        }
    }
    if (expected) {
        ASSERT_EQ(recorder.connectionState.get(), meeting::ConnectionState::recording) << recorder.statusMessage.get();
        expectSockets(under == Under::slowCancel || under == Under::failedResume ? socketsAtEntry : socketsBefore, *expected);
        EXPECT_EQ(recorder.meetingName.get(), expected->name) << "the window while recording";
        EXPECT_FALSE(recorder.isViewingPastMeeting.get());
        EXPECT_EQ(recorder.selectedMeetingId.get(), std::nullopt);
        const auto recorded = recorder.microphoneMeetingId.get();
        if (end == End::stop) {
            press(MeetingBridgeIntent::toggleRecording);
            settleFor(1s);
            EXPECT_EQ(recorder.meetingName.get(), expected->name) << "the stop";
            EXPECT_EQ(recorder.selectedMeetingId.get(), expected->resumesA ? std::optional<std::string>("A") : recorded);
        } else {
            cancelled_ = recorded_;
            press(MeetingBridgeIntent::cancelRecording);
            // Each of its two meetings' discards answers 2 s late.
            settleFor(8s);
            // A cancelled part of A leaves A open; a fresh one a new meeting.
            EXPECT_EQ(recorder.selectedMeetingId.get(), expected->resumesA ? std::optional<std::string>("A") : std::nullopt);
            EXPECT_EQ(recorder.statusMessage.get(), "Recording canceled");
        }
    } else {
        EXPECT_FALSE(recorder.isRecording.get());
        EXPECT_EQ(backend->sockets().size(), socketsAtEntry);
    }
    expectNoListedMeetingTouched(entry);
    // Nothing of a start that did not take, or of the stopped one, is left for the next start.
    EXPECT_FALSE(recorder.isRecording.get() || recorder.isStartingRecording());
    EXPECT_EQ(recorder.recordingMode, meeting::RecordingSessionState::RecordingMode::fresh);
    EXPECT_EQ(recorder.resumedFromMeetingId, std::nullopt);
    EXPECT_EQ(recorder.recordingPartIndex, 0);
    EXPECT_FALSE(recorder.autoStartedBundleID);
    EXPECT_FALSE(recorder.isAwaitingAutoEndSource);
}

std::string startUnderWayRowName(const ::testing::TestParamInfo<std::tuple<Under, Entry, End>>& info)
{
    static const char* unders[] = {"PageStart", "CalendarLaunch", "ArmedLaunch", "Resume", "FailedResume", "SlowCancel"};
    static const char* entries[] = {"OpenSingle", "OpenGroup", "CalendarLaunch", "ArmedLaunch",
                                    "NewMeeting", "Resume",     "DeleteOther",    "Sources"};
    return std::string(entries[int(std::get<1>(info.param))]) + "During" + unders[int(std::get<0>(info.param))]
           + (std::get<2>(info.param) == End::stop ? "ThenStop" : "ThenCancel");
}

// Every entry during every timing; a recording that runs after it ends once by a stop, once by a cancel.
std::vector<std::tuple<Under, Entry, End>> startUnderWayRows()
{
    std::vector<std::tuple<Under, Entry, End>> rows;
    for (const auto under : {Under::pageStart, Under::calendarLaunch, Under::armedLaunch, Under::resume,
                             Under::failedResume, Under::slowCancel})
        for (const auto entry : {Entry::openSingle, Entry::openGroup, Entry::calendarLaunch, Entry::armedLaunch,
                                 Entry::newMeeting, Entry::resume, Entry::deleteOther, Entry::sources}) {
            const bool launch = entry == Entry::calendarLaunch || entry == Entry::armedLaunch;
            const bool records = under != Under::slowCancel && (under != Under::failedResume || launch);
            rows.emplace_back(under, entry, End::stop);
            if (records)
                rows.emplace_back(under, entry, End::cancel);
        }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(EntryPointsAndTimings, MeetingStartUnderWayTest, ::testing::ValuesIn(startUnderWayRows()),
                         startUnderWayRowName);

} // namespace
} // namespace nuvlo::testing
