#include "App/Meeting/Bridge/TranscriptLineDTOBuilder.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "App/Meeting/Bridge/FiniteNumber.h"

namespace nuvlo::meeting {

std::vector<TranscriptLineDTO> TranscriptLineDTOBuilder::build(const std::vector<TranscriptionLine>& lines)
{
    std::vector<TranscriptLineDTO> shown;
    shown.reserve(lines.size());
    for (const auto& source : lines)
        shown.push_back(line(source));
    return shown;
}

TranscriptLineDTO TranscriptLineDTOBuilder::line(const TranscriptionLine& line)
{
    TranscriptLineDTO dto;
    dto.id = line.id;
    dto.text = line.text;
    dto.speakerId = line.speakerID;
    dto.isInterim = line.isInterim;
    dto.timelineStartSeconds = finiteOrAbsent(line.timelineStartSeconds);
    dto.timelineEndSeconds = finiteOrAbsent(line.timelineEndSeconds);
    // A start that is no number has no time to show, so the backend's start text stands in.
    dto.displayStart = dto.timelineStartSeconds ? std::optional(displayStart(*dto.timelineStartSeconds)) : line.start;
    if (line.source)
        dto.source = *line.source == AudioSource::microphone ? "Microphone" : "SystemAudio";
    dto.lineComplete = line.lineComplete;
    return dto;
}

std::string TranscriptLineDTOBuilder::displayStart(double seconds)
{
    const double rounded = std::max(0.0, std::round(seconds));
    const auto whole = static_cast<long long>(std::min(rounded, 9.0e15));
    if (whole < 3600)
        return fmt::format("{}:{:02}", whole / 60, whole % 60);
    return fmt::format("{}:{:02}:{:02}", whole / 3600, whole / 60 % 60, whole % 60);
}

} // namespace nuvlo::meeting
