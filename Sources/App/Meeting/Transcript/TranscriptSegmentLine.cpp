#include "App/Meeting/Transcript/TranscriptSegmentLine.h"

#include <charconv>

#include <boost/json/object.hpp>
#include <fmt/format.h>

#include "App/Meeting/Transcript/TranscriptTimelineSplice.h"
#include "Platform/JSON/NumberMember.h"
#include "Platform/JSON/StringMember.h"

namespace nuvlo::meeting {

std::optional<TranscriptionLine> TranscriptSegmentLine::make(const boost::json::value& segment, AudioSource source,
                                                             double offset)
{
    const auto* object = segment.if_object();
    if (!object)
        return std::nullopt;
    const auto start = json::numberMember(*object, "start");
    const auto end = json::numberMember(*object, "end");
    auto text = json::stringMember(*object, "text");
    if (!start || !end || !text)
        return std::nullopt;
    const double timelineStart = *start + offset;
    const double timelineEnd = *end + offset;
    if (!TranscriptTimelineSplice::fitsMilliseconds(timelineStart) || !TranscriptTimelineSplice::fitsMilliseconds(timelineEnd))
        return std::nullopt;
    TranscriptionLine line;
    line.speakerID = speakerID(json::stringMember(*object, "speaker").value_or("Speaker 1"));
    line.id = TranscriptTimelineSplice::deterministicSegmentID(source, timelineStart, timelineEnd, line.speakerID);
    line.text = std::move(*text);
    line.start = fmt::format("{:.2f}", timelineStart);
    line.end = fmt::format("{:.2f}", timelineEnd);
    line.diff = timelineEnd - timelineStart;
    line.timelineStartSeconds = timelineStart;
    line.timelineEndSeconds = timelineEnd;
    line.source = source;
    return line;
}

std::optional<std::string> TranscriptSegmentLine::speakerID(std::string_view label)
{
    const auto blank = label.rfind(' ');
    auto piece = blank == std::string_view::npos ? label : label.substr(blank + 1);
    if (piece.starts_with('+'))
        piece.remove_prefix(1);
    std::int64_t number = 0;
    const auto parsed = std::from_chars(piece.data(), piece.data() + piece.size(), number);
    if (piece.empty() || parsed.ec != std::errc() || parsed.ptr != piece.data() + piece.size() || number <= 0)
        return std::nullopt;
    return "speaker" + std::to_string(number - 1);
}

} // namespace nuvlo::meeting
