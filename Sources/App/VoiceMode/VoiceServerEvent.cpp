#include "App/VoiceMode/VoiceServerEvent.h"

#include <array>

#include <boost/json/object.hpp>

#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/NumberMember.h"
#include "Platform/JSON/StringMember.h"

namespace nuvlo {

namespace {

using VoiceEventObject = boost::json::object;

std::string voiceStringOr(const VoiceEventObject& object, std::string_view key, std::string fallback)
{
    return json::stringMember(object, key).value_or(std::move(fallback));
}

// Any number, truncated, within 0 ... 4,294,967,295.
std::optional<std::uint32_t> voiceSpeechID(const VoiceEventObject& object)
{
    return json::integerMember<std::uint32_t>(object, "speech_id", json::Fraction::truncated);
}

std::optional<VoiceServerEvent> decodeVoiceEvent(std::string_view type, const VoiceEventObject& object)
{
    using E = VoiceServerEvent;
    if (type == "ready")
        return E{E::Ready{voiceStringOr(object, "mode", "session"), voiceStringOr(object, "entry_mode", "wake_word"),
                          voiceStringOr(object, "voice", "")}};
    if (type == "state") {
        const auto raw = json::stringMember(object, "state");
        const auto state = raw ? voiceServerState(*raw) : std::nullopt;
        return state ? std::optional(E{E::State{*state}}) : std::nullopt;
    }
    if (type == "heard") {
        const auto text = json::stringMember(object, "text");
        return text ? std::optional(E{E::Heard{*text}}) : std::nullopt;
    }
    if (type == "speech_start") {
        const auto id = voiceSpeechID(object);
        return id ? std::optional(E{E::SpeechStart{*id, voiceStringOr(object, "text", "")}}) : std::nullopt;
    }
    if (type == "speech_end") {
        const auto id = voiceSpeechID(object);
        return id ? std::optional(E{E::SpeechEnd{*id}}) : std::nullopt;
    }
    if (type == "stop_playback")
        return E{E::StopPlayback{}};
    if (type == "earcon") {
        const auto name = json::stringMember(object, "name");
        return name ? std::optional(E{E::Earcon{*name}}) : std::nullopt;
    }
    if (type == "enrollment_progress" || type == "enrollment_complete") {
        const auto seconds = json::numberMember(object, "seconds");
        const auto segments = json::integerMember<std::int64_t>(object, "segments", json::Fraction::truncated);
        if (!seconds || !segments)
            return std::nullopt;
        if (type == "enrollment_complete")
            return E{E::EnrollmentComplete{*seconds, *segments}};
        return E{E::EnrollmentProgress{{*seconds, *segments, json::numberMember(object, "target_seconds").value_or(20.0),
                                        voiceStringOr(object, "prompt", "")}}};
    }
    if (type == "error")
        return E{E::Error{voiceStringOr(object, "code", "unknown"),
                          voiceStringOr(object, "message", "Voice Mode reported an error.")}};
    if (type == "closed")
        return E{E::Closed{voiceStringOr(object, "reason", "unknown")}};
    return std::nullopt;
}

} // namespace

std::optional<VoiceServerState> voiceServerState(std::string_view raw)
{
    constexpr std::array<std::pair<std::string_view, VoiceServerState>, 5> states{{
        {"idle", VoiceServerState::idle},
        {"engaged", VoiceServerState::engaged},
        {"thinking", VoiceServerState::thinking},
        {"speaking", VoiceServerState::speaking},
        {"suspended", VoiceServerState::suspended},
    }};
    for (const auto& [text, state] : states)
        if (text == raw)
            return state;
    return std::nullopt;
}

std::optional<VoiceServerEvent> VoiceServerEvent::decode(std::string_view text)
{
    const auto parsed = json::tryParse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    const auto& object = parsed->get_object();
    const auto type = json::stringMember(object, "type");
    if (!type)
        return std::nullopt;
    return decodeVoiceEvent(*type, object);
}

} // namespace nuvlo
