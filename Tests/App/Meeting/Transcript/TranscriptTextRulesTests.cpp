#include <gtest/gtest.h>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Transcript/TranscriptFragmentJoin.h"
#include "App/Meeting/Transcript/TranscriptSegmentCoalescer.h"
#include "App/Meeting/Transcript/TranscriptSentenceBreak.h"
#include "App/Meeting/Transcript/TranscriptWhitespace.h"

namespace nuvlo::meeting {
namespace {

TEST(TranscriptTextRules, FragmentsJoinWithOneSpaceUnlessPunctuationOrWhiteSpaceSaysOtherwise)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> cases{
        {"Hello", ", world", "Hello, world"},
        {"Hello", "world", "Hello world"},
        {"Hello ", "world", "Hello world"},
        {"Hello", " world", "Hello world"},
        {"costs 5", "%", "costs 5%"},
        {"(see", ") here", "(see) here"},
        {"", "next", "next"},
        {"previous", "", "previous"},
        {"Grüße", "\u00A0dir", "Grüße\u00A0dir"},  // a no-break space is white space too
    };
    for (const auto& [previous, next, joined] : cases)
        EXPECT_EQ(TranscriptFragmentJoin::join(previous, next), joined) << previous << " + " << next;
}

TEST(TranscriptTextRules, ASentenceEndsAtATerminatorAfterEnoughWordsButNotAtANumberOrAnInitial)
{
    const std::vector<std::pair<std::string, bool>> cases{
        {"We met on the fifth of June.", true},
        {"It costs 3.", false},
        {"It was signed by J.", false},
        {"He works for the USA.", true},
        {"Yes.", false},
        {"Did you see what he said?\u201D", true},
        {"  Are we all here now !  \n", true},
        {"We met on the fifth of June", false},
        {"The part number was \u0663.", false},  // an Arabic-Indic digit counts as a number
        {"\"'", false},
        {"   ", false},
        {"J.", false},
    };
    for (const auto& [text, ends] : cases)
        EXPECT_EQ(TranscriptSentenceBreak::endsAtSentenceBoundary(text, 5), ends) << text;
}

TEST(TranscriptTextRules, WhitespaceIsTidiedAroundPunctuationByTheFourRulesThenTrimmed)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"Hello ,  world !", "Hello, world!"},
        {"( note )", "(note)"},
        {"one,two;three", "one, two; three"},
        {"It is 3.5 now", "It is 3. 5 now"},
        {"\t padded \t", "padded"},
        {"keep\nnewlines\n", "keep\nnewlines\n"},
        {"[ a ]  { b }", "[a] {b}"},
    };
    for (const auto& [text, normalized] : cases)
        EXPECT_EQ(TranscriptWhitespace::normalize(text), normalized) << text;
}

TranscriptionLine segment(std::string text, double start, double end, std::optional<std::string> speaker = "speaker0")
{
    TranscriptionLine line;
    line.id = text;
    line.text = std::move(text);
    line.timelineStartSeconds = start;
    line.timelineEndSeconds = end;
    line.speakerID = std::move(speaker);
    line.isInterim = true;
    return line;
}

TEST(TranscriptTextRules, SegmentsCoalesceIntoSentencesUntilASilenceOrAnotherSpeaker)
{
    const auto coalesced = [](std::vector<TranscriptionLine> lines) {
        return TranscriptSegmentCoalescer::coalesce(lines, 5, 2.0, TranscriptWhitespace::normalize);
    };
    const auto joined = coalesced({segment("we should", 0.0, 1.0), segment("start now .", 1.5, 2.4)});
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].text, "we should start now.");
    EXPECT_EQ(joined[0].id, "we should");
    EXPECT_EQ(joined[0].timelineStartSeconds, 0.0);
    EXPECT_EQ(joined[0].timelineEndSeconds, 2.4);
    EXPECT_DOUBLE_EQ(*joined[0].diff, 2.4);
    EXPECT_TRUE(joined[0].lineComplete);
    EXPECT_FALSE(joined[0].isInterim);

    EXPECT_EQ(coalesced({segment("we should", 0.0, 1.0), segment("start now.", 3.5, 4.0)}).size(), 2u);
    EXPECT_EQ(coalesced({segment("we should", 0.0, 1.0), segment("start now.", 1.5, 2.4, "speaker1")}).size(), 2u);
    EXPECT_EQ(coalesced({segment("we should", 0.0, 1.0), segment("start now.", 1.5, 2.4, std::nullopt)}).size(), 2u);
    // A finished sentence is not joined by what follows.
    EXPECT_EQ(coalesced({segment("We have all met here today.", 0, 1), segment("next", 1.1, 2)}).size(), 2u);
    EXPECT_TRUE(coalesced({}).empty());
    const auto single = coalesced({segment(" lone  piece ", 0, 1)});
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].text, "lone piece");
}

} // namespace
} // namespace nuvlo::meeting
