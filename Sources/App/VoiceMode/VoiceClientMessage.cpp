#include "App/VoiceMode/VoiceClientMessage.h"

#include <boost/json/object.hpp>

#include "Platform/JSON/JSONWriter.h"

namespace nuvlo {

namespace {

constexpr int voiceProtocolVersion = 1;

struct VoiceMessageObject {
    boost::json::object operator()(const VoiceClientMessage::Hello& hello) const
    {
        return {{"output_route", rawValue(hello.route)}, {"protocol", voiceProtocolVersion}, {"type", "hello"}};
    }
    boost::json::object operator()(const VoiceClientMessage::OutputRoute& change) const
    {
        return {{"route", rawValue(change.route)}, {"type", "output_route"}};
    }
    boost::json::object operator()(const VoiceClientMessage::PlaybackStarted& started) const
    {
        return {{"speech_id", started.speechID}, {"type", "playback_started"}};
    }
    boost::json::object operator()(const VoiceClientMessage::PlaybackIdle& idle) const
    {
        return {{"speech_id", idle.speechID}, {"type", "playback_idle"}};
    }
    boost::json::object operator()(const VoiceClientMessage::Suspend& suspend) const
    {
        return {{"reason", suspend.reason}, {"type", "suspend"}};
    }
    boost::json::object operator()(const VoiceClientMessage::Resume&) const { return {{"type", "resume"}}; }
    boost::json::object operator()(const VoiceClientMessage::Stop&) const { return {{"type", "stop"}}; }
};

} // namespace

std::string VoiceClientMessage::encoded() const
{
    // Each object is built with its keys in sorted order, which the writer keeps.
    try {
        return json::write(std::visit(VoiceMessageObject{}, message));
    } catch (const std::exception&) {
        return "{}";
    }
}

} // namespace nuvlo
