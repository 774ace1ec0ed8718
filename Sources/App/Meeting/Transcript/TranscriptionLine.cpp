#include "App/Meeting/Transcript/TranscriptionLine.h"

#include <boost/json/object.hpp>

#include "Platform/JSON/DecodingError.h"
#include "Platform/JSON/PeerValueText.h"
#include "Platform/JSON/IntegerValue.h"
#include "Support/UUIDText.h"

namespace nuvlo::meeting {

namespace {

using Kind = json::DecodingError::Kind;

const boost::json::value* liveLineMember(const boost::json::object& object, std::string_view key)
{
    const auto* member = object.if_contains(key);
    return member && !member->is_null() ? member : nullptr;
}

std::optional<std::string> liveLineText(const boost::json::object& object, std::string_view key)
{
    const auto* member = liveLineMember(object, key);
    if (!member)
        return std::nullopt;
    if (!member->is_string())
        throw json::DecodingError(Kind::typeMismatch, std::string(key) + " is not a text");
    return std::string(member->get_string());
}

std::optional<double> liveLineNumber(const boost::json::object& object, std::string_view key)
{
    const auto* member = liveLineMember(object, key);
    if (!member)
        return std::nullopt;
    if (!member->is_number())
        throw json::DecodingError(Kind::typeMismatch, std::string(key) + " is not a number");
    return member->to_number<double>();
}

bool liveLineFlag(const boost::json::object& object, std::string_view key)
{
    const auto* member = liveLineMember(object, key);
    if (!member)
        return false;
    if (!member->is_bool())
        throw json::DecodingError(Kind::typeMismatch, std::string(key) + " is not a Boolean");
    return member->get_bool();
}

// A text is the speaker; a whole number n of 1 or more is "speaker<n-1>"; anything else is none.
std::optional<std::string> liveLineSpeaker(const boost::json::object& object)
{
    const auto* member = liveLineMember(object, "speaker");
    if (!member)
        return std::nullopt;
    if (member->is_string())
        return std::string(member->get_string());
    const auto number = json::integerValue<std::int64_t>(*member);
    if (number && *number >= 1)
        return "speaker" + std::to_string(*number - 1);
    return std::nullopt;
}

} // namespace

TranscriptionLine TranscriptionLine::decode(const boost::json::value& value)
{
    const auto* object = value.if_object();
    if (!object)
        throw json::DecodingError(Kind::typeMismatch, "a line is not an object");
    TranscriptionLine line;
    line.id = newUUIDText();
    auto text = liveLineText(*object, "text");
    if (!text)
        throw json::DecodingError(Kind::keyNotFound, "text");
    line.text = std::move(*text);
    line.speakerID = liveLineSpeaker(*object);
    line.isInterim = liveLineFlag(*object, "is_interim");
    line.start = liveLineText(*object, "start");
    line.end = liveLineText(*object, "end");
    line.diff = liveLineNumber(*object, "diff");
    line.timelineStartSeconds = liveLineNumber(*object, "timeline_start_seconds");
    line.timelineEndSeconds = liveLineNumber(*object, "timeline_end_seconds");
    if (auto source = liveLineText(*object, "source")) {
        line.source = audioSourceFromText(*source);
        if (!line.source)
            throw json::DecodingError(Kind::dataCorrupted, "source " + json::quotedPeerValue(*source));
    }
    line.lineComplete = liveLineFlag(*object, "line_complete");
    return line;
}

} // namespace nuvlo::meeting
