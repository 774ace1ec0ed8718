#include <gtest/gtest.h>

#include "App/Meeting/PostProcessing/MeetingPostProcessing.h"
#include "App/Meeting/PostProcessing/PostProcessingAutomation.h"
#include "App/Meeting/PostProcessing/PostProcessingProgressMath.h"
#include "Platform/JSON/JSONWriter.h"
#include "Support/PeerSecretEcho.h"
#include "TranscriptImprovementTest.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;
using testing::ScriptedFrame;
using testing::StartedTask;

ScriptedFrame statusFrame(std::string json, runtime::Duration delay = 1s, bool binary = false)
{
    return {binary, std::move(json), delay};
}

class PostProcessingRunTests : public testing::TranscriptImprovementTest {
protected:
    PostProcessingRunTests()
    {
        model().microphoneMeetingId.set("mic-1");
        model().systemAudioMeetingId.set("sys-1");
        model().postProcessingModel.set("whisper-large");
        model().microphoneTranscript.set({timedLine("mic live", 1, 2)});
        model().systemAudioTranscript.set({timedLine("sys live", 0.5, 1)});
    }
    static std::string completeFrame(const std::string& text)
    {
        return R"({"type":"complete","stage":"complete","transcript":{"segments":[{"start":0,"end":1,"text":")" + text + R"("}]}})";
    }
    void runPostProcessing(std::string operation = "transcribe", bool automatically = true)
    {
        StartedTask<void> run(model().postProcessing().startPostProcessing(std::move(operation), automatically));
        while (!run.done())
            env.fastForwardBy(500ms);
    }
};

TEST_F(PostProcessingRunTests, ASourceWhoseStartFailsIsReportedAndTheNextOneStillRunsWithItsPartialLines)
{
    backend->script("POST", "/meetings/mic-1/post-process", {ScriptedAnswer::json(500, R"({"detail":"boom"})")});
    improvement.scriptStatusStream("sys-1", {statusFrame(R"({"type":"progress","overall_progress":0.25,"stage":"transcription","message":"Re-transcribing",)"
                                    R"("new_segments":[{"start":0,"end":1,"text":"one"}]})"),
                        statusFrame(R"({"type":"progress","overall_progress":0.5,"stage":"diarization",)"
                                    R"("new_segments":[{"start":1,"end":2,"text":"two","speaker":"Speaker 2"}]})", 1s, true),
                        statusFrame("not json"),
                        statusFrame(R"({"type":"later"})"),
                        statusFrame(completeFrame("final"))});
    followTexts();
    std::vector<std::vector<std::string>> systemLines;
    auto tap = model().systemAudioTranscript.subscribeToChanges([&systemLines](const auto& lines) { systemLines.push_back(ids(lines)); });
    model().sessionAutoAnalyzeOnComplete.set(true);
    model().sessionAutoAnalyzeModes.set({"summary"});
    runPostProcessing();

    EXPECT_EQ(improvement.postProcessingStarts(), (std::vector<std::string>{"/meetings/mic-1/post-process", "/meetings/sys-1/post-process"}));
    EXPECT_EQ(json::parse(requestsTo("/meetings/mic-1/post-process").at(0).body),
              json::parse(R"({"model":"whisper-large","operation":"transcribe"})"));
    EXPECT_EQ(postProcessingTexts, (std::vector<std::string>{
                                       "Starting transcript improvement (2 audio sources)...",
                                       "Error updating transcript for Microphone: Failed to start post-processing for Microphone",
                                       "Re-transcribing",
                                       "",
                                       "Completed 1/2 sources...",
                                       "Transcript tools complete for all sources",
                                   }));
    // The first partial lines replace the live ones, the next are appended, the final transcript replaces them.
    EXPECT_EQ(systemLines, (std::vector<std::vector<std::string>>{
                               {"post-SystemAudio-0-1000-speaker0"},
                               {"post-SystemAudio-0-1000-speaker0", "post-SystemAudio-1000-2000-speaker1"},
                               {"post-SystemAudio-0-1000-speaker0"},
                           }));
    EXPECT_EQ(ids(model().microphoneTranscript.get()), std::vector<std::string>{"mic live"});
    EXPECT_EQ(model().transcriptionLines.get().front().id, "post-SystemAudio-0-1000-speaker0");
    EXPECT_TRUE(model().hasTranscription.get());
    EXPECT_FALSE(model().isPostProcessing.get());
    EXPECT_FALSE(model().postProcessingStartedAutomatically.get());
    EXPECT_EQ(model().postProcessingAggregateProgress.get(), 1.0);
    EXPECT_EQ(model().postProcessingSourceIndex.get(), 0);
    EXPECT_FALSE(model().activePostProcessingMeetingId.get());
    // The meeting on screen is still the run's: the automatic analysis follows.
    EXPECT_EQ(requestsTo("/meetings/mic-1/analyze").size(), 1u);
}

TEST_F(PostProcessingRunTests, TwoSourcesCompleteInTurnAndTheAnalysisFollowsOnlyWithTimingAfterAndTheMeetingShown)
{
    struct Case {
        const char* name;
        std::string timing;
        bool otherMeetingShown;
        bool analyzed;
    };
    followTexts();
    std::size_t analysesBefore = 0;
    for (const auto& testCase : {Case{"after", "after", false, true}, Case{"before", "before", false, false},
                                 Case{"another meeting shown", "after", true, false}}) {
        SCOPED_TRACE(testCase.name);
        model().selectedMeetingId.set(std::nullopt);
        model().sessionAutoAnalyzeOnComplete.set(true);
        model().sessionAutoAnalyzeModes.set({"summary"});
        model().sessionAutoAnalyzeTiming.set(testCase.timing);
        improvement.scriptStatusStream("mic-1", {statusFrame(completeFrame("mic"))});
        improvement.scriptStatusStream("sys-1", {statusFrame(completeFrame("sys"), 3s)});
        postProcessingTexts.clear();
        StartedTask<void> run(model().postProcessing().startPostProcessing("transcribe", false));
        env.fastForwardBy(2s);
        if (testCase.otherMeetingShown)
            model().selectedMeetingId.set("other");
        while (!run.done())
            env.fastForwardBy(500ms);
        EXPECT_EQ(std::vector<std::string>(postProcessingTexts.end() - 3, postProcessingTexts.end()),
                  (std::vector<std::string>{"Completed 1/2 sources...", "Transcript tools complete!",
                                            "Transcript tools complete for all sources"}));
        const auto analyses = requestsTo("/meetings/mic-1/analyze").size();
        EXPECT_EQ(analyses - analysesBefore, testCase.analyzed ? 1u : 0u);
        analysesBefore = analyses;
    }
}

TEST_F(PostProcessingRunTests, StreamProgressCountsOverTheWholeRunAndAnErrorEndsTheActivity)
{
    model().systemAudioMeetingId.set(std::nullopt);
    MeetingListItem grouped;
    grouped.id = "group";
    grouped.members = std::vector<MeetingMember>{};
    MeetingMember member;
    member.id = "mic-1";
    member.durationSeconds = 60;
    grouped.members->push_back(member);
    member.id = "elsewhere";
    member.durationSeconds = 40;
    grouped.members->push_back(member);
    model().meetings.set({grouped});
    improvement.scriptStatusStream("mic-1", {statusFrame(R"({"type":"progress","overall_progress":0.5,"current_time":30,"total_time":60,"eta_seconds":12})"),
                        statusFrame(R"({"type":"error"})")});
    std::vector<double> currentTimes;
    auto tap = model().postProcessingCurrentTime.subscribeToChanges([&currentTimes](double time) { currentTimes.push_back(time); });
    followTexts();
    runPostProcessing("both", true);
    // The durations the history lists count: 30 s reached of 60.
    EXPECT_EQ(currentTimes, std::vector<double>{30});
    EXPECT_EQ(model().postProcessingTotalTime.get(), 60);
    EXPECT_EQ(model().postProcessingETA.get(), 12);
    EXPECT_EQ(postProcessingTexts, (std::vector<std::string>{"Starting transcript tools...", "", "Error: Unknown error",
                                                             "Transcript tools complete for all sources"}));
    EXPECT_EQ(model().postProcessing().postProcessingWebSocket(), nullptr);
}

TEST_F(PostProcessingRunTests, AnErrorFrameShowsThePeersWordsWithTheirSecretsRedacted)
{
    model().systemAudioMeetingId.set(std::nullopt);
    const auto frame = json::write(boost::json::object{{"type", "error"}, {"message", testing::PeerSecretEcho::text()}});
    improvement.scriptStatusStream("mic-1", {statusFrame(frame)});
    followTexts();
    runPostProcessing();
    EXPECT_TRUE(std::any_of(postProcessingTexts.begin(), postProcessingTexts.end(),
                            [](const std::string& text) { return text.starts_with("Error: kept-words: access_token=<redacted>"); }));
    for (const auto& text : postProcessingTexts)
        EXPECT_EQ(testing::PeerSecretEcho::secretIn(text), std::nullopt) << text;
}

TEST_F(PostProcessingRunTests, RunsAreRefusedWithoutSourcesModelOrTranscriptAndWhileOneIsActive)
{
    model().hasTranscription.set(false);
    runPostProcessing("diarize");
    model().postProcessingModel.set("");
    runPostProcessing("transcribe");
    model().postProcessingModel.set("whisper-large");
    model().isPostProcessing.set(true);
    runPostProcessing("transcribe");
    model().isPostProcessing.set(false);
    model().isAnalyzing.set(true);
    model().sessionAutoAnalyzeModes.set({"summary"});
    StartedTask<void> analyze(model().runAutoAnalyze());
    env.settle();
    EXPECT_TRUE(improvement.postProcessingStarts().empty());
    EXPECT_TRUE(requestsTo("/meetings/mic-1/analyze").empty());
    EXPECT_TRUE(model().postProcessingMessage.get().empty());
    model().isAnalyzing.set(false);
    model().sessionAutoAnalyzeModes.set({});
    model().analysisStartedAutomatically.set(true);
    StartedTask<void> noModes(model().runAutoAnalyze());
    env.settle();
    EXPECT_FALSE(model().analysisStartedAutomatically.get());
}

TEST_F(PostProcessingRunTests, MeetingIdsGoIntoThePathAsOneSegmentAndOnesThatCannotFailLikeAStart)
{
    model().microphoneMeetingId.set("a/b?c");
    model().systemAudioMeetingId.set("..");
    backend->script("POST", "/meetings/{id}/post-process", {ScriptedAnswer::json(500, "{}")});
    followTexts();
    runPostProcessing();
    EXPECT_EQ(improvement.postProcessingStarts(), std::vector<std::string>{"/meetings/a%2Fb%3Fc/post-process"});
    EXPECT_EQ(postProcessingTexts.at(2), "Error updating transcript for System Audio: " + std::string(APIError::invalidURL().what()));
}

TEST_F(PostProcessingRunTests, EachSourcesLinesSitAtItsStartOffsetAndTheCombinedListOrdersByTime)
{
    model().meetings.set({meetingOfTwoSources("history", "mic-1", "2026-12-18T10:00:00.000Z", "sys-1", "2026-12-18T10:00:02.500Z")});
    improvement.scriptStatusStream("mic-1", {statusFrame(R"({"type":"complete","transcript":{"segments":[{"start":3.5,"end":4,"text":"mic"}]}})")});
    improvement.scriptStatusStream("sys-1", {statusFrame(R"({"type":"complete","transcript":{"segments":[{"start":1.0,"end":2.0,"text":"sys"}]}})")});
    runPostProcessing();
    EXPECT_EQ(model().postProcessing().postProcessingSourceStartOffsets,
              (std::map<AudioSource, double>{{AudioSource::microphone, 0}, {AudioSource::systemAudio, 2.5}}));
    const auto& systemLines = model().systemAudioTranscript.get();
    ASSERT_EQ(systemLines.size(), 1u);
    EXPECT_EQ(systemLines[0].id, "post-SystemAudio-3500-4500-speaker0");
    EXPECT_EQ(systemLines[0].start, "3.50");
    // Equal times: the microphone's line first.
    EXPECT_EQ(ids(model().transcriptionLines.get()),
              (std::vector<std::string>{"post-Microphone-3500-4000-speaker0", "post-SystemAudio-3500-4500-speaker0"}));

    // A new meeting starts without them.
    StartedTask<void> fresh(model().startNewMeeting());
    env.settle();
    EXPECT_TRUE(model().postProcessing().postProcessingSourceStartOffsets.empty());
}

TEST_F(PostProcessingRunTests, ShowingAnotherMeetingClearsTheDisplayOfARunButNotTheRun)
{
    auto& recorder = model();
    recorder.activePostProcessingMeetingId.set("running");
    recorder.isPostProcessing.set(true);
    recorder.postProcessingMessage.set("Re-transcribing");
    recorder.postProcessingProgress.set(0.4);
    recorder.postProcessingTotalTime.set(90);
    recorder.postProcessing().clearInactivePostProcessingDisplay("running");
    EXPECT_EQ(recorder.postProcessingMessage.get(), "Re-transcribing");
    recorder.postProcessing().clearInactivePostProcessingDisplay(std::nullopt);
    EXPECT_EQ(recorder.postProcessingMessage.get(), "");
    EXPECT_EQ(recorder.postProcessingProgress.get(), 0);
    EXPECT_EQ(recorder.postProcessingTotalTime.get(), 0);
    EXPECT_TRUE(recorder.isPostProcessing.get());
    EXPECT_EQ(recorder.activePostProcessingMeetingId.get(), "running");
    recorder.isPostProcessing.set(false);
}

TEST(PostProcessingRules, TheModelChoiceAndTheProgressLabel)
{
    EXPECT_EQ(PostProcessingAutomation::executionModel("  configured \n", " \t "), "configured");
    EXPECT_EQ(PostProcessingAutomation::executionModel("configured", " session "), "session");
    EXPECT_EQ(PostProcessingAutomation::executionModel("\u3000configured\u2028", "\u00a0\u0085"), "configured");
    EXPECT_EQ(PostProcessingAutomation::executionModel("configured", "\u2003session\u202f"), "session");
    EXPECT_EQ(PostProcessingProgressMath::progressLabel("Re-transcribing audio", 1, 1), "Re-transcribing");
    EXPECT_EQ(PostProcessingProgressMath::progressLabel("Re-transcribing audio", 2, 3), "Re-transcribing \u2014 source 2 of 3");
    EXPECT_EQ(PostProcessingProgressMath::progressLabel("Labeling speakers", 2, 3), "Labeling speakers");
}

} // namespace
} // namespace nuvlo::meeting
