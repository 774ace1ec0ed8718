#include <gtest/gtest.h>

#include "App/Meeting/Transcript/TranscriptSegmentLine.h"
#include "App/Meeting/Transcript/TranscriptTimelineSplice.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo::meeting {
namespace {

TranscriptionLine spanLine(std::string id, std::optional<double> start, std::optional<double> end)
{
    TranscriptionLine line;
    line.id = std::move(id);
    line.timelineStartSeconds = start;
    line.timelineEndSeconds = end;
    return line;
}

std::vector<std::string> lineIds(const std::vector<TranscriptionLine>& lines)
{
    std::vector<std::string> ids;
    for (const auto& line : lines)
        ids.push_back(line.id);
    return ids;
}

TEST(TranscriptTimelineSplice, AWindowRemovesTheLinesOverlappingItAndKeepsThoseTouchingItsEdges)
{
    TranscriptionLine textOnly;
    textOnly.id = "text 00:12";
    textOnly.start = "00:12";
    TranscriptionLine noStart;
    noStart.id = "no start";
    const std::vector<TranscriptionLine> existing{spanLine("5-10", 5, 10),   spanLine("9-11", 9, 11),
                                                  spanLine("12-18", 12, 18), spanLine("19-21", 19, 21),
                                                  spanLine("20-25", 20, 25), textOnly,
                                                  noStart};
    const auto spliced = TranscriptTimelineSplice::spliceByRange(existing, {spanLine("new 10", 10, 14), spanLine("new 20", 20, 21)}, 10, 20);
    // The kept line before the new one at the same time; the line without a start last.
    EXPECT_EQ(lineIds(spliced), (std::vector<std::string>{"5-10", "new 10", "20-25", "new 20", "no start"}));

    const auto emptied = TranscriptTimelineSplice::spliceByRange(existing, {}, 0, 100);
    EXPECT_EQ(lineIds(emptied), std::vector<std::string>{"no start"});
}

TEST(TranscriptTimelineSplice, TimeTextsReadAsSeconds)
{
    const std::vector<std::pair<std::string, std::optional<double>>> cases{
        {"75.5", 75.5}, {"01:15.5", 75.5}, {"1:00:00", 3600}, {"::12", 12}, {"1:x:30", 90},
        {"abc", std::nullopt}, {"", std::nullopt}, {"1:2:3:4", std::nullopt},
    };
    for (const auto& [text, seconds] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(TranscriptTimelineSplice::parseTimeString(text), seconds);
    }
}

TEST(TranscriptTimelineSplice, SegmentsBecomeLinesWithStableIdsOnTheSourcesTimeline)
{
    const auto segment = [](const char* text) { return json::parse(text); };
    const auto line = TranscriptSegmentLine::make(segment(R"({"start":1.0,"end":2.0,"text":"Hi"})"), AudioSource::systemAudio, 2.5);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->id, "post-SystemAudio-3500-4500-speaker0");
    EXPECT_EQ(line->start, "3.50");
    EXPECT_EQ(line->end, "4.50");
    EXPECT_EQ(line->timelineStartSeconds, 3.5);
    EXPECT_EQ(line->diff, 1.0);
    EXPECT_EQ(line->speakerID, "speaker0");
    EXPECT_EQ(line->source, AudioSource::systemAudio);
    EXPECT_FALSE(line->isInterim);
    EXPECT_FALSE(line->lineComplete);

    const std::vector<std::pair<std::string, std::string>> ids{
        {R"({"start":12.34,"end":15.67,"text":"a","speaker":"Speaker 1"})", "post-Microphone-12340-15670-speaker0"},
        {R"({"start":0,"end":1,"text":"a","speaker":"Guest 3"})", "post-Microphone-0-1000-speaker2"},
        {R"({"start":0,"end":1,"text":"a","speaker":"2"})", "post-Microphone-0-1000-speaker1"},
        {R"({"start":0,"end":1,"text":"a","speaker":"spk_2"})", "post-Microphone-0-1000-speakerless"},
        {R"({"start":0,"end":1,"text":"a","speaker":"Speaker 0"})", "post-Microphone-0-1000-speakerless"},
        {R"({"start":0.0005,"end":1,"text":"a","speaker":7})", "post-Microphone-1-1000-speaker0"},
    };
    for (const auto& [text, id] : ids) {
        SCOPED_TRACE(text);
        const auto made = TranscriptSegmentLine::make(segment(text.c_str()), AudioSource::microphone, 0);
        ASSERT_TRUE(made);
        EXPECT_EQ(made->id, id);
    }
    // The speaker part of an id, from a speaker id the rule never makes but the id accepts.
    EXPECT_EQ(TranscriptTimelineSplice::deterministicSegmentID(AudioSource::microphone, 0, 1, "\xCE\xA9-2!"),
              "post-Microphone-0-1000-\xCF\x89-2");
    EXPECT_EQ(TranscriptTimelineSplice::deterministicSegmentID(AudioSource::microphone, 0, 1, " _ _ "),
              "post-Microphone-0-1000-unknown");
    EXPECT_EQ(TranscriptTimelineSplice::deterministicSegmentID(AudioSource::microphone, 0, 1, "Speaker 1"),
              "post-Microphone-0-1000-speaker-1");

    for (const char* skipped : {R"({"end":1,"text":"a"})", R"({"start":0,"text":"a"})", R"({"start":0,"end":1})",
                                R"({"start":"0","end":1,"text":"a"})", R"({"start":0,"end":1e300,"text":"a"})",
                                R"(["start"])"}) {
        SCOPED_TRACE(skipped);
        EXPECT_FALSE(TranscriptSegmentLine::make(segment(skipped), AudioSource::microphone, 0));
    }
}

} // namespace
} // namespace nuvlo::meeting
