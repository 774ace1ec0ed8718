// Answers about meeting A that come late (good, empty, failed or unreadable) while the person
// opens a single meeting C, opens the grouped meeting G, starts a new meeting, deletes A, or keeps
// A shown: an answer lands on A only while A is still the meeting shown, never on what is shown
// or stored for another; and the analyses list's loading flag is true exactly while the shown
// meeting's list is on its way (G's comes after A's answer, C's before it).
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "App/Meeting/Analysis/MeetingAnalysisDisplay.h"
#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/Recorder/RecordingClock.h"
#include "MeetingHistoryTest.h"
#include "Support/StandInBackend/TranscriptImprovementPeer.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using meeting::AudioSource;

enum class LateAnswer { tailWindow, windowedWindow, analysesOnOpen, analysesAfterRun, analysisResult };
enum class AnswerShape { late, empty, failed, unreadable };
enum class PersonMove { keepsAShown, opensSingle, opensGrouped, startsNewMeeting, deletesA };
using LateAnswerRow = std::tuple<LateAnswer, AnswerShape, PersonMove>;

constexpr auto answerDelay = 3s;
constexpr auto moveAfter = 1s;
// After the move: later than A's answer.
constexpr auto groupedListDelay = 4s;

const std::string analysisOfA = R"({"meeting_id":"A","analyzed_at":"2024-05-02T10:00:00Z","model_used":"qwen",)"
                                R"("modes_analyzed":["summary"],"summary":"S","transcript_duration":45,)"
                                R"("speaker_count":1,"processing_time":3})";

std::string listOf(const std::string& filename)
{
    return R"([{"timestamp":"2024-05-02T10:00:00Z","filename":")" + filename + R"(","modes":["summary"],"model_used":"qwen"}])";
}

// The answer of each shape, as each kind of request gets it.
ScriptedAnswer shapedAnswer(AnswerShape shape, std::string good, std::string empty)
{
    switch (shape) {
    case AnswerShape::late:
        return ScriptedAnswer::json(200, std::move(good)).after(answerDelay);
    case AnswerShape::empty:
        return ScriptedAnswer::json(200, std::move(empty)).after(answerDelay);
    case AnswerShape::failed:
        return ScriptedAnswer::json(500, R"({"detail":"busy"})").after(answerDelay);
    case AnswerShape::unreadable:
        break;
    }
    return ScriptedAnswer::text(200, "not json").after(answerDelay);
}

ScriptedFrame shapedResultFrame(AnswerShape shape)
{
    const char* frames[] = {"", R"({"type":"complete"})", R"({"type":"error"})",
                            R"({"type":"complete","analysis":{"analyzed_at":"t"}})"};
    const std::string frame = shape == AnswerShape::late
                                  ? R"({"type":"complete","filename":"A.json","analysis":)" + analysisOfA + "}"
                                  : frames[static_cast<int>(shape)];
    return {false, frame, answerDelay};
}

class ResultsShown final : public meeting::MeetingAnalysisDisplay {
public:
    void showLoadingAnalysis() override {}
    void showAnalysis(const MeetingAnalysisResult& result, std::optional<std::string>,
                      const std::vector<meeting::TranscriptionLine>&, const std::optional<std::string>&) override
    {
        meetings.push_back(result.meetingId.value_or("(none)"));
    }
    std::vector<std::string> meetings;
};

std::string texts(const std::vector<meeting::TranscriptionLine>& lines)
{
    std::vector<std::string> all;
    for (const auto& line : lines)
        all.push_back(line.text);
    return fmt::format("[{}]", fmt::join(all, "|"));
}

class ShownMeetingAnswers : public MeetingHistoryTest, public ::testing::WithParamInterface<LateAnswerRow> {
protected:
    ShownMeetingAnswers()
    {
        const std::string grouped = R"(,"members":[)"
                                    R"({"id":"g-mic","source":"microphone","is_post_processed":true,"start_time":"2024-05-01T10:00:00Z"},)"
                                    R"({"id":"g-sys","source":"system_audio","is_post_processed":true,"start_time":"2024-05-01T10:00:00Z"}])";
        backend->script("GET", "/meetings",
                        {ScriptedAnswer::json(200, "[" + meetingRow("A") + "," + meetingRow("C") + "," + meetingRow("G", grouped) + "]")});
        scriptMeeting("A", "", R"([{"start":1,"end":2,"text":"A words."}])");
        scriptMeeting("C", "", R"([{"start":1,"end":2,"text":"C words."}])");
        scriptMeeting("g-mic", "", R"([{"start":0,"end":1,"text":"G mic words."}])");
        scriptMeeting("g-sys", "", R"([{"start":0.5,"end":1,"text":"G system words."}])");
        backend->script("GET", "/meetings/C/analyses", {ScriptedAnswer::json(200, listOf("C.json"))});
        backend->script("GET", "/meetings/G/analyses", {ScriptedAnswer::json(200, listOf("G.json")).after(groupedListDelay)});
        backend->script("DELETE", "/meetings/{id}", {ScriptedAnswer::json(200, "{}")});
        backend->script("POST", "/meetings/A/analyze", {ScriptedAnswer::json(200, R"({"status":"started"})")});
        model().analysisDisplay = display;
        complete(model().loadMeetingHistory());
    }

    // A's answer of `shape` is on its way, asked `answerDelay` before it lands.
    void askLate(LateAnswer answer, AnswerShape shape)
    {
        switch (answer) {
        case LateAnswer::tailWindow:
        case LateAnswer::windowedWindow:
            recordA();
            improvement.answerWindows([shape](const TranscriptImprovementPeer::Window& window) {
                return shapedAnswer(shape,
                                    fmt::format(R"({{"segments":[{{"start":{},"end":{},"text":"A improved"}}]}})",
                                                window.start, window.end),
                                    R"({"segments":[]})");
            });
            if (answer == LateAnswer::tailWindow)
                lateTask.emplace(tailOfA());
            else
                lateTask.emplace(windowOfA());
            break;
        case LateAnswer::analysesOnOpen:
            backend->script("GET", "/meetings/A/analyses", {shapedAnswer(shape, listOf("A.json"), "[]")});
            lateTask.emplace(model().selectMeeting("A"));
            break;
        case LateAnswer::analysesAfterRun:
        case LateAnswer::analysisResult: {
            const bool resultLate = answer == LateAnswer::analysisResult;
            backend->script("GET", "/meetings/A/analyses",
                            {ScriptedAnswer::json(200, listOf("A0.json")),
                             resultLate ? ScriptedAnswer::json(200, listOf("A0.json")) : shapedAnswer(shape, listOf("A.json"), "[]")});
            complete(model().selectMeeting("A"));
            WebSocketScript status;
            status.echo = false;
            status.frames = {resultLate ? shapedResultFrame(shape)
                                        : ScriptedFrame{false, R"({"type":"complete","analysis":)" + analysisOfA + "}", {}}};
            backend->scriptWebSocket("/meetings/A/analyze/status", status);
            model().selectedAnalysisModes.set({AnalysisMode::summary});
            lateTask.emplace(model().startMeetingAnalysis());
            break;
        }
        }
        waitFor([this] { return backend->pendingDelays() > 0; });
    }

    // A recording of A's two sources whose windows improved its first 40 s, stopped at 45 s and
    // shown as the finished meeting, with a line before that window and one after.
    void recordA()
    {
        backend->seedSettings("/settings/transcription",
                              R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,"language":"en",)"
                              R"("selected_model":"whisper-small","auto_retranscribe_during_recording":true,)"
                              R"("retranscribe_window_seconds":40})");
        startRecording();
        model().systemAudioMeetingId.set("sys-A");
        idle(45s);
        ASSERT_EQ(model().postProcessing().lastRetranscribeCheckpointByMeeting.size(), 2u);
        model().microphoneTranscript.set({line("A before", 10, 12), line("A live", 41, 43)});
        model().updateCombinedTranscript();
        model().stopRecording(false);
        model().autoViewJustFinishedSession();
        env.settle();
    }
    boost::asio::awaitable<void> tailOfA()
    {
        auto tail = model().postProcessing().performOnStopTailRetranscription();
        co_await std::move(tail);
    }
    boost::asio::awaitable<void> windowOfA()
    {
        auto window = model().postProcessing().retranscribeWindow(*model().microphoneMeetingId.get(), AudioSource::microphone,
                                                                  40, model().recordingClock().elapsedSeconds());
        co_await std::move(window);
    }
    static meeting::TranscriptionLine line(std::string text, double start, double end)
    {
        meeting::TranscriptionLine line;
        line.id = text;
        line.text = std::move(text);
        line.timelineStartSeconds = start;
        line.timelineEndSeconds = end;
        line.lineComplete = true;
        return line;
    }

    // The move, until what it shows has settled; G's list is then still on its way.
    void makeMove(PersonMove move)
    {
        switch (move) {
        case PersonMove::keepsAShown:
            return;
        case PersonMove::opensSingle:
            moveTask.emplace(model().selectMeeting("C"));
            break;
        case PersonMove::opensGrouped:
            moveTask.emplace(model().selectMeeting("G"));
            waitFor([this] { return requestsTo("/meetings/G/analyses").size() == 1; });
            return;
        case PersonMove::startsNewMeeting:
            moveTask.emplace(model().startNewMeeting());
            break;
        case PersonMove::deletesA:
            moveTask.emplace(model().deleteMeeting(model().selectedMeetingId.get().value_or("")));
            break;
        }
        waitFor([this] { return moveTask->done(); });
    }

    // What is shown of the meeting on screen, its analyses list aside.
    std::string shownState()
    {
        auto& m = model();
        return fmt::format("selected={} past={} name={} lines={} microphone={} system={} ids={}/{} results=[{}]",
                           m.selectedMeetingId.get().value_or("-"), m.isViewingPastMeeting.get(), m.meetingName.get(),
                           texts(m.transcriptionLines.get()), texts(m.microphoneTranscript.get()),
                           texts(m.systemAudioTranscript.get()), m.microphoneMeetingId.get().value_or("-"),
                           m.systemAudioMeetingId.get().value_or("-"), fmt::join(display->meetings, "|"));
    }
    std::vector<std::string> analyses()
    {
        std::vector<std::string> files;
        for (const auto& entry : model().analysisHistory.get())
            files.push_back(entry.filename);
        return files;
    }
    // What A shows once its answer landed, of the part the answer is about.
    std::string answerOnA(LateAnswer answer)
    {
        switch (answer) {
        case LateAnswer::tailWindow:
        case LateAnswer::windowedWindow:
            return texts(model().microphoneTranscript.get());
        case LateAnswer::analysesOnOpen:
        case LateAnswer::analysesAfterRun:
            return fmt::format("[{}]", fmt::join(analyses(), "|"));
        case LateAnswer::analysisResult:
            break;
        }
        return fmt::format("[{}] {}", fmt::join(display->meetings, "|"), model().analysisMessage.get());
    }
    static std::string expectedOnA(LateAnswer answer, AnswerShape shape)
    {
        const bool good = shape == AnswerShape::late;
        switch (answer) {
        case LateAnswer::tailWindow:
        case LateAnswer::windowedWindow:
            return good ? "[A before|A improved]" : shape == AnswerShape::empty ? "[A before]" : "[A before|A live]";
        case LateAnswer::analysesOnOpen:
        case LateAnswer::analysesAfterRun:
            // A failed, empty or unreadable list is an empty one.
            return good ? "[A.json]" : "[]";
        case LateAnswer::analysisResult:
            break;
        }
        const char* messages[] = {"[A] Analysis complete", "[] Analysis complete but data missing", "[] Error: Unknown error",
                                  "[] Error parsing results"};
        return messages[static_cast<int>(shape)];
    }
    // Requests after `from` that write to a meeting other than A's.
    std::vector<std::string> writesToOtherMeetings(std::size_t from)
    {
        constexpr std::string_view meetings = "/meetings/";
        std::vector<std::string> writes;
        const auto requests = backend->requests();
        for (std::size_t i = from; i < requests.size(); ++i) {
            const std::string_view path = requests[i].path;
            if (requests[i].method == "GET" || !path.starts_with(meetings))
                continue;
            const auto rest = path.substr(meetings.size());
            const auto id = rest.substr(0, rest.find('/'));
            if (id == "C" || id == "G" || id == "g-mic" || id == "g-sys")
                writes.push_back(requests[i].method + " " + requests[i].path);
        }
        return writes;
    }

    TranscriptImprovementPeer improvement{*backend};
    std::shared_ptr<ResultsShown> display = std::make_shared<ResultsShown>();
    std::optional<StartedTask<void>> lateTask;
    std::optional<StartedTask<void>> moveTask;
};

TEST_P(ShownMeetingAnswers, LandOnlyOnTheMeetingShownWhenAskedWhileItIsStillShown)
{
    const auto [answer, shape, move] = GetParam();
    askLate(answer, shape);
    env.fastForwardBy(moveAfter);
    const auto requestsBeforeMove = backend->requests().size();
    makeMove(move);
    const auto before = shownState();
    const auto analysesBefore = analyses();
    const bool listOfAOnItsWay = answer == LateAnswer::analysesOnOpen || answer == LateAnswer::analysesAfterRun;
    EXPECT_EQ(model().isLoadingAnalysisHistory.get(),
              move == PersonMove::opensGrouped || (move == PersonMove::keepsAShown && listOfAOnItsWay))
        << "after the move";

    // A's answer is in; G's list is still on its way.
    env.fastForwardBy(answerDelay - moveAfter + 500ms);
    EXPECT_EQ(model().isLoadingAnalysisHistory.get(), move == PersonMove::opensGrouped) << "with A's answer in";
    if (move != PersonMove::keepsAShown) {
        EXPECT_EQ(shownState(), before) << "with A's answer in";
        EXPECT_EQ(analyses(), analysesBefore) << "with A's answer in";
    }

    env.fastForwardBy(10s);
    ASSERT_TRUE(lateTask->done());
    EXPECT_FALSE(model().isLoadingAnalysisHistory.get()) << "with every list in";
    if (move == PersonMove::keepsAShown) {
        EXPECT_EQ(answerOnA(answer), expectedOnA(answer, shape));
        return;
    }
    EXPECT_EQ(shownState(), before);
    EXPECT_EQ(analyses(), move == PersonMove::opensGrouped ? std::vector<std::string>{"G.json"} : analysesBefore);
    EXPECT_EQ(writesToOtherMeetings(requestsBeforeMove), std::vector<std::string>{});
}

std::string rowName(const ::testing::TestParamInfo<LateAnswerRow>& info)
{
    const char* answers[] = {"TailWindow", "WindowedWindow", "AnalysesOnOpen", "AnalysesAfterRun", "AnalysisResult"};
    const char* shapes[] = {"Late", "Empty", "Failed", "Unreadable"};
    const char* moves[] = {"KeepsAShown", "OpensSingle", "OpensGrouped", "StartsNewMeeting", "DeletesA"};
    const auto [answer, shape, move] = info.param;
    return std::string(answers[static_cast<int>(answer)]) + "_" + shapes[static_cast<int>(shape)] + "_"
           + moves[static_cast<int>(move)];
}

INSTANTIATE_TEST_SUITE_P(
    Rows, ShownMeetingAnswers,
    ::testing::Combine(::testing::Values(LateAnswer::tailWindow, LateAnswer::windowedWindow, LateAnswer::analysesOnOpen,
                                         LateAnswer::analysesAfterRun, LateAnswer::analysisResult),
                       ::testing::Values(AnswerShape::late, AnswerShape::empty, AnswerShape::failed, AnswerShape::unreadable),
                       ::testing::Values(PersonMove::keepsAShown, PersonMove::opensSingle, PersonMove::opensGrouped,
                                         PersonMove::startsNewMeeting, PersonMove::deletesA)),
    rowName);

} // namespace
} // namespace nuvlo::testing
