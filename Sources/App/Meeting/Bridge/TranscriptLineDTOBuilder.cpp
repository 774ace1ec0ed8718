#include "App/Meeting/Bridge/TranscriptLineDTOBuilder.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>

#include "App/Meeting/Bridge/FiniteNumber.h"

namespace nuvlo::meeting {

namespace {

std::optional<std::string_view> sourceText(const std::optional<AudioSource>& source)
{
    if (!source)
        return std::nullopt;
    return *source == AudioSource::microphone ? "Microphone" : "SystemAudio";
}

} // namespace

std::vector<TranscriptLineDTO> TranscriptLineDTOBuilder::build(const std::vector<TranscriptionLine>& lines)
{
    return build(lines, {});
}

std::vector<TranscriptLineDTO> TranscriptLineDTOBuilder::build(const std::vector<TranscriptionLine>& lines,
                                                               const std::vector<TranscriptLineDTO>& built)
{
    std::vector<TranscriptLineDTO> shown;
    shown.reserve(lines.size());
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index < built.size() && builds(lines[index], built[index]))
            shown.push_back(built[index]);
        else
            shown.push_back(line(lines[index]));
    }
    return shown;
}

bool TranscriptLineDTOBuilder::builds(const TranscriptionLine& line, const TranscriptLineDTO& dto)
{
    return line.id == dto.id && buildsAtItsId(line, dto);
}

bool TranscriptLineDTOBuilder::buildsAtItsId(const TranscriptionLine& line, const TranscriptLineDTO& dto)
{
    // The flags and times first: they are what a changing line changes most, and cost least.
    // A start that is shown makes the same display text again.
    const auto start = finiteOrAbsent(line.timelineStartSeconds);
    return line.isInterim == dto.isInterim && line.lineComplete == dto.lineComplete && start == dto.timelineStartSeconds
        && finiteOrAbsent(line.timelineEndSeconds) == dto.timelineEndSeconds && line.text == dto.text
        && line.speakerID == dto.speakerId && (start || line.start == dto.displayStart)
        && dto.source == sourceText(line.source);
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
    if (const auto source = sourceText(line.source))
        dto.source = std::string(*source);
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
