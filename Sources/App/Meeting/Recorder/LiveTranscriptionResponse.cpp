#include "App/Meeting/Recorder/LiveTranscriptionResponse.h"

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>

#include "Platform/JSON/CodingError.h"
#include "Platform/JSON/JSONParser.h"

namespace nuvlo::meeting {

namespace {

// Absent or null is none; a member of another type fails the whole response.
template <class T, class Read>
bool liveResponseMember(const boost::json::object& object, std::string_view key, std::optional<T>& into, Read read)
{
    const auto* member = object.if_contains(key);
    if (!member || member->is_null())
        return true;
    auto value = read(*member);
    if (!value)
        return false;
    into = std::move(value);
    return true;
}

std::optional<std::string> liveResponseText(const boost::json::value& value)
{
    return value.is_string() ? std::optional(std::string(value.get_string())) : std::nullopt;
}

std::optional<double> liveResponseNumber(const boost::json::value& value)
{
    return value.is_number() ? std::optional(value.to_number<double>()) : std::nullopt;
}

} // namespace

std::optional<LiveTranscriptionResponse> LiveTranscriptionResponse::decode(std::string_view text)
{
    const auto parsed = json::tryParse(text);
    const auto* object = parsed ? parsed->if_object() : nullptr;
    if (!object)
        return std::nullopt;
    const auto* lines = object->if_contains("lines");
    std::optional<double> transcription;
    std::optional<double> diarization;
    if (!lines || !lines->is_array()
        || !liveResponseMember(*object, "remaining_time_transcription", transcription, liveResponseNumber)
        || !liveResponseMember(*object, "remaining_time_diarization", diarization, liveResponseNumber) || !transcription
        || !diarization)
        return std::nullopt;
    LiveTranscriptionResponse response;
    response.remainingTimeTranscription = *transcription;
    response.remainingTimeDiarization = *diarization;
    try {
        for (const auto& line : lines->get_array())
            response.lines.push_back(TranscriptionLine::decode(line));
    } catch (const json::CodingError&) {
        return std::nullopt;
    }
    const bool fits = liveResponseMember(*object, "buffer_transcription", response.bufferTranscription, liveResponseText)
                      && liveResponseMember(*object, "buffer_diarization", response.bufferDiarization, liveResponseText)
                      && liveResponseMember(*object, "state", response.state, liveResponseText)
                      && liveResponseMember(*object, "accumulated_duration", response.accumulatedDuration, liveResponseNumber)
                      && liveResponseMember(*object, "trigger_reason", response.triggerReason, liveResponseText)
                      && liveResponseMember(*object, "status", response.status, liveResponseText);
    if (!fits)
        return std::nullopt;
    return response;
}

} // namespace nuvlo::meeting
