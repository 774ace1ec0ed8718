// Transcript patches and the session state record as the builders make them from the recorder.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "MeetingBridgeTest.h"
#include "App/Meeting/Bridge/MeetingMeterPayload.h"
#include "App/Meeting/Bridge/MeetingUIStateDTOBuilder.h"
#include "App/Meeting/Bridge/TranscriptPatchDTO.h"
#include "Platform/Headless/HeadlessFileInformation.h"
#include "Platform/Bitmap.h"
#include "Platform/JSON/Coding.h"
#include "Support/Base64.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingUIStateDTOBuilder;
using meeting::TranscriptLineDTO;
using meeting::TranscriptPatchDTO;

TranscriptLineDTO patchLine(const std::string& id, const std::string& text = "t")
{
    TranscriptLineDTO line;
    line.id = id;
    line.text = text;
    return line;
}

std::vector<std::string> ids(const std::vector<TranscriptLineDTO>& lines)
{
    std::vector<std::string> found;
    for (const auto& line : lines)
        found.push_back(line.id);
    return found;
}

TEST(MeetingBridgeTranscriptPatches, APatchNamesEveryCurrentIdTheChangedLinesAndTheIdsThatWent)
{
    using Ids = std::vector<std::string>;
    const auto a = patchLine("a"), b = patchLine("b"), c = patchLine("c");
    struct Case {
        const char* name;
        std::vector<TranscriptLineDTO> previous, current;
        Ids ordered, upserted, removed;
    };
    for (const auto& c_ : {
             Case{"no change", {a, b, c}, {a, b, c}, {}, {}, {}},
             Case{"three new lines", {}, {a, b, c}, {"a", "b", "c"}, {"a", "b", "c"}, {}},
             Case{"all gone", {a, b, c}, {}, {}, {}, {"a", "b", "c"}},
             Case{"the last line final", {a, b, c}, {a, b, patchLine("c", "final")}, {"a", "b", "c"}, {"c"}, {}},
             Case{"a swap", {a, b, c}, {a, c, b}, {"a", "c", "b"}, {}, {}},
             Case{"a replacement", {a, b, c}, {a, patchLine("d"), c}, {"a", "d", "c"}, {"d"}, {"b"}},
             Case{"a doubled id compares with its later line", {patchLine("a", "old"), patchLine("a", "new")},
                  {patchLine("a", "new")}, {"a"}, {}, {}},
             Case{"a doubled id kept in place", {patchLine("a", "old"), patchLine("a", "new")},
                  {patchLine("a", "old"), patchLine("a", "new")}, {"a", "a"}, {"a"}, {}},
             Case{"a line added", {a, b}, {a, b, c}, {"a", "b", "c"}, {"c"}, {}},
             Case{"a line added and the one before final", {a, b}, {a, patchLine("b", "final"), c}, {"a", "b", "c"},
                  {"b", "c"}, {}},
             Case{"an added line of an id already there", {a, b}, {a, b, a}, {"a", "b", "a"}, {}, {}},
             Case{"an added line of an id already there, changed", {a, b}, {a, b, patchLine("a", "again")},
                  {"a", "b", "a"}, {"a"}, {}},
             Case{"two added lines of one new id", {a}, {a, b, patchLine("b", "again")}, {"a", "b", "b"}, {"b", "b"}, {}},
         }) {
        const auto patch = TranscriptPatchDTO::make(c_.previous, c_.current);
        EXPECT_EQ(patch.orderedIDs, c_.ordered) << c_.name;
        EXPECT_EQ(ids(patch.upserts), c_.upserted) << c_.name;
        EXPECT_EQ(patch.removedIDs, c_.removed) << c_.name;
        // Kept with the previous lines, the index gives the same patch and becomes the current lines' own.
        auto index = TranscriptPatchDTO::indexOf(c_.previous);
        EXPECT_EQ(TranscriptPatchDTO::make(c_.previous, c_.current, index), patch) << c_.name;
        EXPECT_EQ(index, TranscriptPatchDTO::indexOf(c_.current)) << c_.name;
    }
    // The three keys are always written.
    EXPECT_EQ(json::encodeJSON(TranscriptPatchDTO{}), R"({"orderedIDs":[],"upserts":[],"removedIDs":[]})");
}

TEST(MeetingBridgeTranscriptPatches, LinesBuiltAgainstTheLastSendingEqualAFreshBuild)
{
    using meeting::TranscriptLineDTOBuilder;
    meeting::TranscriptionLine line;
    line.id = "a";
    line.text = "Hello";
    line.timelineStartSeconds = 61;
    line.source = meeting::AudioSource::microphone;
    const auto built = TranscriptLineDTOBuilder::build({line, line});
    std::vector<meeting::TranscriptionLine> changes(6, line);
    changes[0].text = "Hello.";
    changes[1].timelineStartSeconds = 62;
    changes[2].source = meeting::AudioSource::systemAudio;
    changes[3].timelineStartSeconds = std::numeric_limits<double>::quiet_NaN();
    changes[3].start = "0:07";
    changes[4].lineComplete = true;
    changes[5].diff = 0.5;
    for (const auto& changed : changes) {
        const std::vector<meeting::TranscriptionLine> current{line, changed, changed};
        EXPECT_EQ(TranscriptLineDTOBuilder::build(current, built), TranscriptLineDTOBuilder::build(current));
    }
}

using MeetingBridgeStateRecord = MeetingBridgeTest;

TEST_F(MeetingBridgeStateRecord, DerivedMembersFollowTheirTables)
{
    MeetingUIStateDTOBuilder::IconCache icons;
    auto& vm = model();
    vm.selectedAnalysisModes.set({AnalysisMode::summary, AnalysisMode::custom, AnalysisMode::actionItems,
                                  AnalysisMode::sentiment, AnalysisMode::questions, AnalysisMode::decisions,
                                  AnalysisMode::suggestedActions});
    vm.transcriptionModelOptions.set({{"c", "Custom", true, "Custom"}, {"a", "Cloud", true, std::nullopt},
                                      {"l", "Local", false, "custom"}});
    vm.autoEndCountdown.set(meeting::AutoEndCountdown{runtime::WallTime(std::chrono::milliseconds(500)), 30});
    vm.microphoneMeetingId.set("mic");
    vm.systemAudioMeetingId.set("sys");
    auto ui = MeetingUIStateDTOBuilder::build(vm, false, icons);
    EXPECT_EQ(ui.selectedAnalysisModes, (std::vector<std::string>{"action_items", "custom", "decisions", "questions",
                                                                  "sentiment", "suggested_actions", "summary"}));
    ASSERT_EQ(ui.availableModels.size(), 3u);
    EXPECT_EQ(ui.availableModels[0].category, "custom");
    EXPECT_EQ(ui.availableModels[1].category, "api");
    EXPECT_EQ(ui.availableModels[2].category, "local");
    EXPECT_EQ(ui.availableModels[0].name, "Custom");
    EXPECT_EQ(json::encodeJSON(*ui.autoEndCountdown), R"({"deadlineEpochMs":500,"totalSeconds":30})");
    EXPECT_EQ(ui.displayedMeetingWorkOwnerId, "mic");
    EXPECT_EQ(ui.recordingMeetingId, std::nullopt) << "only while recording";

    using Kind = meeting::MicrophoneInputRecoveryState::Kind;
    struct Row {
        Kind kind;
        std::string message;
        bool silent;
        std::string state;
        std::optional<std::string> shown;
    };
    for (const auto& row : {Row{Kind::reconnecting, "", true, "reconnecting", std::nullopt},
                            Row{Kind::failed, "", false, "failed", std::string()},
                            Row{Kind::idle, "", true, "silent", std::string(MeetingUIStateDTOBuilder::silentMicrophoneMessage)},
                            Row{Kind::idle, "", false, "idle", std::nullopt}}) {
        const auto shown = MeetingUIStateDTOBuilder::recoveryDisplay({row.kind, row.message}, row.silent);
        EXPECT_EQ(shown.state, row.state);
        EXPECT_EQ(shown.message, row.shown) << row.state;
    }
}

TEST(MeetingBridgeRecords, TheStateAndTheMeterReadBackFromTheirOwnEncoding)
{
    meeting::MeetingUIStateDTO ui;
    ui.microphoneAudioLevel = 0.1f;
    ui.systemAudioLevel = 3.4e38f;
    EXPECT_EQ(json::decodeJSON<meeting::MeetingUIStateDTO>(json::encodeJSON(ui)), ui);
    const meeting::MeetingMeterPayload meter{.microphoneAudioLevel = 0.7f, .systemAudioLevel = 1e-3f};
    EXPECT_EQ(json::decodeJSON<meeting::MeetingMeterPayload>(json::encodeJSON(meter)), meter);
}

TEST_F(MeetingBridgeStateRecord, NumbersThatAreNotFiniteAreWrittenAsZeroOrLeftOut)
{
    MeetingUIStateDTOBuilder::IconCache icons;
    auto& vm = model();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    vm.analysisProgress.set(nan);
    vm.postProcessingETA.set(std::numeric_limits<double>::infinity());
    vm.autoEndCountdown.set(meeting::AutoEndCountdown{runtime::WallTime{}, nan});
    const auto ui = MeetingUIStateDTOBuilder::build(vm, false, icons);
    EXPECT_EQ(ui.analysisProgress, 0);
    EXPECT_EQ(ui.postProcessingETA, 0);
    EXPECT_EQ(ui.autoEndCountdown->totalSeconds, 0);
    EXPECT_NO_THROW(json::encodeJSON(ui));
}

TEST_F(MeetingBridgeStateRecord, ProcessesOfOneBundleShareOneCachedIconOf24Pixels)
{
    auto& files = *platform->fileInformation;
    audio::AudioProcess first{11, audio::AudioProcess::Kind::app, "Call", true, std::string("com.example.call"),
                              std::filesystem::path("/Applications/Call.app"), 1};
    auto second = first;
    second.id = 12;
    audio::AudioProcess broken{13, audio::AudioProcess::Kind::app, "Broken", false, std::nullopt,
                               std::filesystem::path("/Applications/Broken.app"), 2};
    files.setIcon("/Applications/Broken.app", platform::Icon{{platform::ImageFormat::png, "\x89PNG\r\n\x1a\nnot"}, {32, 32}});
    model().availableAudioProcesses.set({{"apps", "Apps", {first, second, broken}}, {"empty", "Nothing", {}}});

    MeetingUIStateDTOBuilder::IconCache icons;
    auto ui = MeetingUIStateDTOBuilder::build(model(), false, icons);
    ASSERT_EQ(ui.availableAudioProcesses.size(), 2u);
    const auto& shown = ui.availableAudioProcesses[0].processes;
    ASSERT_TRUE(shown[0].iconDataUrl);
    EXPECT_EQ(shown[0].iconDataUrl, shown[1].iconDataUrl);
    EXPECT_EQ(icons.size(), 1u) << "one entry for the bundle path";
    const std::string prefix = "data:image/png;base64,";
    ASSERT_EQ(shown[0].iconDataUrl->rfind(prefix, 0), 0u);
    const auto png = base64Decoded(shown[0].iconDataUrl->substr(prefix.size()));
    ASSERT_TRUE(png);
    const auto bitmap = platform::Bitmap::decode(*png);
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->width(), 24);
    EXPECT_EQ(bitmap->height(), 24);
    EXPECT_EQ(shown[0].bundleId, "com.example.call");
    EXPECT_EQ(ui.availableAudioProcesses[1].processes.size(), 0u);

    // An icon that cannot be drawn loses only its key and is tried again at the next build.
    EXPECT_EQ(shown[2].iconDataUrl, std::nullopt);
    EXPECT_EQ(json::encode(shown[2]).as_object().size(), 4u);
    files.setIcon("/Applications/Broken.app", platform::headless::HeadlessFileInformation::defaultIcon("fixed"));
    ui = MeetingUIStateDTOBuilder::build(model(), false, icons);
    EXPECT_TRUE(ui.availableAudioProcesses[0].processes[2].iconDataUrl);
    EXPECT_EQ(icons.size(), 2u);
}

} // namespace
} // namespace nuvlo::testing
