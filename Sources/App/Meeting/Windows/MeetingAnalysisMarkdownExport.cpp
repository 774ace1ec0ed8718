#include "App/Meeting/Windows/MeetingAnalysisMarkdownExport.h"

#include <cctype>
#include <charconv>

#include <fmt/format.h>

#include "Support/TextChecks.h"

namespace nuvlo::meeting {

namespace {

std::string joinedBlocks(const std::vector<std::string>& blocks)
{
    std::string joined;
    for (const auto& block : blocks) {
        if (!joined.empty())
            joined += "\n\n";
        joined += block;
    }
    return joined;
}

// The colon-separated pieces that are whole decimal numbers, empty pieces left out.
std::vector<long long> timestampNumbers(std::string_view text)
{
    std::vector<long long> numbers;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto end = std::min(text.find(':', start), text.size());
        const auto piece = text.substr(start, end - start);
        long long value = 0;
        const auto parsed = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (!piece.empty() && parsed.ec == std::errc{} && parsed.ptr == piece.data() + piece.size())
            numbers.push_back(value);
        start = end + 1;
    }
    return numbers;
}

} // namespace

std::string MeetingAnalysisMarkdownExport::exportMarkdown(const MeetingAnalysisResultDTO& result)
{
    std::vector<std::string> blocks{"# " + result.meetingName.value_or("Meeting Analysis"),
                                    "*Analyzed: " + result.analyzedAt + "*", "*Model: " + result.modelUsed + "*"};
    if (result.summary) {
        blocks.push_back("## Summary");
        blocks.push_back(*result.summary);
    }
    if (result.actionItems && !result.actionItems->empty()) {
        blocks.push_back("## Action Items");
        for (const auto& item : *result.actionItems)
            blocks.push_back("- " + item.task);
    }
    if (result.decisions && !result.decisions->empty()) {
        blocks.push_back("## Key Decisions");
        for (const auto& decision : *result.decisions)
            blocks.push_back("- " + decision.decision);
    }
    if (result.customAnalysis) {
        blocks.push_back("## Custom Analysis");
        blocks.push_back(*result.customAnalysis);
    }
    if (result.transcript && !result.transcript->empty()) {
        blocks.push_back("## Transcript");
        blocks.push_back(formatTranscriptForExport(*result.transcript));
    }
    return joinedBlocks(blocks);
}

std::string MeetingAnalysisMarkdownExport::suggestedFilename(const MeetingAnalysisResultDTO& result)
{
    return result.meetingName.value_or("meeting") + "-analysis.md";
}

std::string MeetingAnalysisMarkdownExport::formatTranscriptForExport(const std::vector<TranscriptLineDTO>& lines)
{
    std::vector<std::string> blocks;
    std::optional<std::string> openKey;
    for (const auto& line : lines) {
        const auto text = trimmingWhiteSpace(line.text);
        if (text.empty())
            continue;
        auto key = line.source.value_or("") + "|" + line.speakerId.value_or("");
        if (openKey != key) {
            auto header = formatTranscriptTimestamp(line.displayStart);
            if (const auto label = transcriptSpeakerLabel(line.source, line.speakerId))
                header += " " + *label;
            blocks.push_back(std::move(header));
            openKey = std::move(key);
        }
        blocks.back() += "\n    ";
        blocks.back() += text;
    }
    return joinedBlocks(blocks);
}

std::string MeetingAnalysisMarkdownExport::formatTranscriptTimestamp(const std::optional<std::string>& displayStart)
{
    if (!displayStart)
        return "[00:00]";
    const auto numbers = timestampNumbers(*displayStart);
    if (numbers.size() != 3)
        return "[" + *displayStart + "]";
    if (numbers[0] < 1)
        return fmt::format("[{:02d}:{:02d}]", numbers[1], numbers[2]);
    return fmt::format("[{}:{:02d}:{:02d}]", numbers[0], numbers[1], numbers[2]);
}

std::optional<std::string> MeetingAnalysisMarkdownExport::transcriptSpeakerLabel(const std::optional<std::string>& source,
                                                                                 const std::optional<std::string>& speakerId)
{
    if (source)
        return *source == "Microphone" ? "Microphone" : "System Audio";
    if (!speakerId)
        return std::nullopt;
    const auto& id = *speakerId;
    auto digits = id.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(id[digits - 1])))
        --digits;
    long long value = 0;
    const auto parsed = std::from_chars(id.data() + digits, id.data() + id.size(), value);
    if (digits == id.size() || parsed.ec != std::errc{})
        return std::nullopt;
    std::string lowered(id.substr(0, std::min<std::size_t>(7, id.size())));
    for (auto& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowered == "speaker")
        ++value;
    return value >= 1 ? std::optional<std::string>("Speaker " + std::to_string(value)) : std::nullopt;
}

} // namespace nuvlo::meeting
