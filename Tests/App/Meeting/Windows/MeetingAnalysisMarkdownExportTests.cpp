#include <gtest/gtest.h>

#include "App/Meeting/Windows/MeetingAnalysisMarkdownExport.h"

namespace nuvlo::meeting {
namespace {

using Export = MeetingAnalysisMarkdownExport;

TranscriptLineDTO spoken(std::string text, std::optional<std::string> source, std::optional<std::string> speaker,
                         std::optional<std::string> start)
{
    TranscriptLineDTO line;
    line.text = std::move(text);
    line.source = std::move(source);
    line.speakerId = std::move(speaker);
    line.displayStart = std::move(start);
    return line;
}

TEST(MeetingAnalysisMarkdownExportTest, AWholeResultBecomesBlocksSeparatedByBlankLines)
{
    MeetingAnalysisResultDTO result;
    result.meetingName = "Weekly sync";
    result.analyzedAt = "2024-05-01T10:00:00Z";
    result.modelUsed = "local-small";
    result.summary = "We shipped.";
    result.actionItems = std::vector<ActionItemDTO>(2);
    (*result.actionItems)[0].task = "Write notes";
    (*result.actionItems)[1].task = "Book room";
    result.decisions = std::vector<DecisionDTO>(1);
    (*result.decisions)[0].decision = "Ship Friday";
    result.customAnalysis = "Risks: none";
    result.sentimentAnalysis = SentimentAnalysisDTO{};
    result.transcript = std::vector<TranscriptLineDTO>{
        spoken(" Hello ", std::nullopt, "SPEAKER_00", "00:01:05"),
        spoken("  \n", std::nullopt, "SPEAKER_01", "00:01:06"),
        spoken("Again", std::nullopt, "SPEAKER_00", "00:01:07"),
        spoken("Hi", "Microphone", std::nullopt, std::nullopt),
    };
    EXPECT_EQ(Export::suggestedFilename(result), "Weekly sync-analysis.md");
    EXPECT_EQ(Export::exportMarkdown(result),
              "# Weekly sync\n\n*Analyzed: 2024-05-01T10:00:00Z*\n\n*Model: local-small*\n\n## Summary\n\nWe shipped."
              "\n\n## Action Items\n\n- Write notes\n\n- Book room\n\n## Key Decisions\n\n- Ship Friday"
              "\n\n## Custom Analysis\n\nRisks: none\n\n## Transcript\n\n[01:05] Speaker 1\n    Hello\n    Again"
              "\n\n[00:00] Microphone\n    Hi");
}

TEST(MeetingAnalysisMarkdownExportTest, AnEmptyResultExportsItsThreeHeadingBlocks)
{
    MeetingAnalysisResultDTO result;
    result.analyzedAt = "today";
    result.modelUsed = "m";
    result.actionItems = std::vector<ActionItemDTO>{};
    result.transcript = std::vector<TranscriptLineDTO>{};
    EXPECT_EQ(Export::exportMarkdown(result), "# Meeting Analysis\n\n*Analyzed: today*\n\n*Model: m*");
    EXPECT_EQ(Export::suggestedFilename(result), "meeting-analysis.md");
    EXPECT_EQ(Export::formatTranscriptForExport({spoken(" ", std::nullopt, std::nullopt, std::nullopt)}), "");
}

TEST(MeetingAnalysisMarkdownExportTest, TimestampsAndSpeakerLabels)
{
    const std::vector<std::pair<std::optional<std::string>, std::string>> times{
        {std::nullopt, "[00:00]"}, {"00:01:05", "[01:05]"}, {"1:02:03", "[1:02:03]"},
        {"2:05", "[2:05]"},       {"abc", "[abc]"},        {"00::01:x:05", "[01:05]"},
    };
    for (const auto& [text, expected] : times)
        EXPECT_EQ(Export::formatTranscriptTimestamp(text), expected) << text.value_or("none");

    const std::vector<std::tuple<std::optional<std::string>, std::optional<std::string>, std::optional<std::string>>>
        labels{
            {"Microphone", "SPEAKER_04", "Microphone"},
            {"SystemAudio", std::nullopt, "System Audio"},
            {std::nullopt, "SPEAKER_00", "Speaker 1"},
            {std::nullopt, "speaker_2", "Speaker 3"},
            {std::nullopt, "3", "Speaker 3"},
            {std::nullopt, "0", std::nullopt},
            {std::nullopt, "guest", std::nullopt},
            {std::nullopt, std::nullopt, std::nullopt},
        };
    for (const auto& [source, speaker, expected] : labels)
        EXPECT_EQ(Export::transcriptSpeakerLabel(source, speaker), expected) << speaker.value_or("none");
}

} // namespace
} // namespace nuvlo::meeting
