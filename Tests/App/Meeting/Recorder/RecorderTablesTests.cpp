#include <unicode/timezone.h>

#include <gtest/gtest.h>

#include "App/Meeting/PostProcessing/PostProcessingAutomation.h"
#include "App/Meeting/Recorder/LiveTranscriptionLayoutPolicy.h"
#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Transcript/GroupedTranscriptMerge.h"
#include "Models/CanonicalText.h"
#include "Platform/Headless/HeadlessAudioEngine.h"
#include "Platform/JSON/Coding.h"
#include "Support/PlatformTestEnvironment.h"

namespace nuvlo::meeting {
namespace {

using namespace std::chrono_literals;
using Step = PostProcessingAutomation::Step;

TEST(RecorderTables, TheSettingsRecordFillsWhatTheBackendLeavesOutAndFailsWithoutARequiredKey)
{
    const std::vector<std::pair<std::string, std::string>> requiredKeys{
        {"model_unload_delay", "60"}, {"auto_paste", "false"}, {"auto_close_on_paste", "true"},
        {"language", "\"de\""}, {"selected_model", "\"m\""}};
    const auto without = [&](const std::string& left) {
        std::string text;
        for (const auto& [key, value] : requiredKeys)
            if (key != left)
                text += (text.empty() ? "" : ",") + ("\"" + key + "\":" + value);
        return text;
    };
    const std::string required = without("");
    const auto settings = json::decodeJSON<MeetingTranscriptionSettings>("{" + required + "}");
    EXPECT_EQ(settings.retranscribeWindowSeconds, 600);
    EXPECT_EQ(settings.autoAnalyzeTiming, "after");
    EXPECT_TRUE(settings.liveTranscriptionByDefault);
    EXPECT_FALSE(settings.autoRetranscribeOnStop);
    EXPECT_TRUE(settings.autoAnalyzeModes.empty());
    EXPECT_FALSE(settings.widgetSize);
    for (const auto& [missing, value] : requiredKeys) {
        SCOPED_TRACE(missing);
        EXPECT_THROW(json::decodeJSON<MeetingTranscriptionSettings>("{" + without(missing) + "}"), json::DecodingError);
    }
    EXPECT_THROW(json::decodeJSON<MeetingTranscriptionSettingsResponse>(R"({"settings":{)" + required + "}}"),
                 json::DecodingError);
}

TEST(RecorderTables, ThePlanOrdersReTranscriptionAndAnalysisByTheTiming)
{
    struct Case {
        bool retranscribe;
        bool analyze;
        std::string timing;
        std::vector<Step> steps;
    };
    for (const auto& [retranscribe, analyze, timing, steps] : std::vector<Case>{
             {true, true, "before", {Step::analyze, Step::retranscribe}},
             {true, true, "after", {Step::retranscribe, Step::analyze}},
             {true, true, "Before", {Step::retranscribe, Step::analyze}},
             {true, false, "before", {Step::retranscribe}},
             {false, true, "before", {Step::analyze}},
             {false, false, "after", {}},
         }) {
        SCOPED_TRACE(::testing::PrintToString(std::make_tuple(retranscribe, analyze, timing)));
        EXPECT_EQ(PostProcessingAutomation::plan(retranscribe, analyze, timing), steps);
    }
}

TEST(RecorderTables, TheExpandedWindowKeepsItsMinimumWidenedByTheCompanionPane)
{
    using Size = LiveTranscriptionLayoutPolicy::Size;
    struct Case {
        Size proposed;
        bool collapsed;
        double companion;
        Size allowed;
    };
    for (const auto& [proposed, collapsed, companion, allowed] : std::vector<Case>{
             {{700, 500}, false, 0, {826, 606}},
             {{600, 900}, true, 320, {800, 900}},
             {{1200, 800}, false, 100, {1200, 800}},
             {{826, 606}, false, 0, {826, 606}},
             {{100, 100}, true, -50, {480, 606}},
         }) {
        SCOPED_TRACE(::testing::PrintToString(std::make_tuple(proposed.width, proposed.height, collapsed, companion)));
        EXPECT_EQ(LiveTranscriptionLayoutPolicy::constrainedExpandedSize(proposed, collapsed, companion), allowed);
    }
}

TranscriptionLine timedLine(std::string text, std::optional<double> start, std::optional<double> end)
{
    TranscriptionLine line;
    line.id = text;
    line.text = std::move(text);
    line.timelineStartSeconds = start;
    line.timelineEndSeconds = end;
    line.start = start ? std::optional(std::to_string(*start)) : std::optional<std::string>("as sent");
    line.end = end ? std::optional(std::to_string(*end)) : std::nullopt;
    return line;
}

TEST(RecorderTables, MembersMoveByTheirLateStartWithinTheirOwnPart)
{
    const runtime::WallTime t0{std::chrono::seconds(1'700'000'000)};
    auto systemLine = timedLine("system", 3.0, 4.25);
    systemLine.source = AudioSource::microphone;  // the member's source decides, not the line's
    const std::vector<GroupedTranscriptMerge::MemberInput> members{
        {AudioSource::microphone, 0, t0, {timedLine("mic", 1.0, 2.0)}},
        {AudioSource::systemAudio, 0, t0 + 12'500ms, {systemLine, timedLine("untimed", std::nullopt, std::nullopt)}},
        {AudioSource::microphone, 1, t0 + 600s, {timedLine("part one first", 0.5, 1.0)}},
        {AudioSource::systemAudio, 1, t0 + 602s, {timedLine("part one later", 0.5, std::nullopt)}},
        {AudioSource::systemAudio, 0, std::nullopt, {timedLine("undated", 7.0, 8.0)}},
        {AudioSource::microphone, 0, t0 - 1s, {timedLine("earlier, seen last", 9.0, 9.5)}},
    };
    const auto merged = GroupedTranscriptMerge::merge(members);
    const auto summary = [](const std::vector<TranscriptionLine>& lines) {
        std::vector<std::tuple<std::string, std::optional<std::string>, std::optional<double>, std::optional<std::string>>> rows;
        for (const auto& line : lines)
            rows.emplace_back(line.text, line.start, line.timelineStartSeconds, line.end);
        return rows;
    };
    using Row = std::tuple<std::string, std::optional<std::string>, std::optional<double>, std::optional<std::string>>;
    // The first meeting part's base is the earliest start, found before any member moves: the mic member one
    // second after it moves by 1 s too.
    EXPECT_EQ(summary(merged.microphone),
              (std::vector<Row>{{"mic", "2.00", 2.0, "3.00"},
                                {"part one first", std::to_string(0.5), 0.5, std::to_string(1.0)},
                                {"earlier, seen last", std::to_string(9.0), 9.0, std::to_string(9.5)}}));
    EXPECT_EQ(summary(merged.systemAudio),
              (std::vector<Row>{{"system", "16.50", 16.5, "17.75"},
                                {"untimed", "as sent", std::nullopt, std::nullopt},
                                {"part one later", "2.50", 2.5, std::nullopt},
                                {"undated", std::to_string(7.0), 7.0, std::to_string(8.0)}}));
    EXPECT_EQ(merged.systemAudio.front().source, AudioSource::microphone);
    EXPECT_TRUE(GroupedTranscriptMerge::merge({}).microphone.empty());
}

// Berlin's time while a test runs.
class RecorderNameTests : public testing::PlatformTest {
protected:
    void SetUp() override { icu::TimeZone::adoptDefault(icu::TimeZone::createTimeZone("Europe/Berlin")); }
    void TearDown() override { icu::TimeZone::adoptDefault(savedZone_.release()); }

private:
    std::unique_ptr<icu::TimeZone> savedZone_{icu::TimeZone::createDefault()};
};

TEST_F(RecorderNameTests, ANewRecorderIsNamedForTheMinuteItWasMadeInLocalTime)
{
    // 2025-03-07 08:05:59 UTC is 09:05 in Berlin.
    const runtime::WallTime target{std::chrono::seconds(1'741'334'759)};
    env.clock().advanceTimeOnly(target - env.clock().wallNow());
    LiveTranscriptionViewModel::Dependencies dependencies;
    dependencies.audioEngines = std::make_shared<platform::headless::HeadlessAudioEngineFactory>();
    auto model = LiveTranscriptionViewModel::make(dependencies);
    EXPECT_EQ(model->meetingName.get(), "Meeting 2025-03-07 09:05");
    env.clock().advanceTimeOnly(2h);
    EXPECT_EQ(model->meetingName.get(), "Meeting 2025-03-07 09:05");
}

} // namespace
} // namespace nuvlo::meeting
