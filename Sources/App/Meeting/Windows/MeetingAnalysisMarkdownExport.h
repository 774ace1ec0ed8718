// The Markdown file an analysis exports to when its page gives no text of its own: title, time,
// model, the summary, action items, decisions, custom analysis and the transcript by speaker.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "App/Meeting/Bridge/MeetingAnalysisResultDTO.h"

namespace nuvlo::meeting {

struct MeetingAnalysisMarkdownExport {
    static std::string exportMarkdown(const MeetingAnalysisResultDTO& result);
    // "<meeting name>-analysis.md", "meeting-analysis.md" without a name.
    static std::string suggestedFilename(const MeetingAnalysisResultDTO& result);
    // Consecutive lines of one speaker form one block under the first line's time.
    static std::string formatTranscriptForExport(const std::vector<TranscriptLineDTO>& lines);
    // "[mm:ss]" below an hour, "[h:mm:ss]" from it, anything else unchanged in brackets.
    static std::string formatTranscriptTimestamp(const std::optional<std::string>& displayStart);
    static std::optional<std::string> transcriptSpeakerLabel(const std::optional<std::string>& source,
                                                             const std::optional<std::string>& speakerId);
};

} // namespace nuvlo::meeting
