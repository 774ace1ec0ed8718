// What crosses the voice socket: the client's messages and microphone frames, the backend's
// events and speech frames, and what is refused.
#include <gtest/gtest.h>

#include "App/VoiceMode/VoiceAudioFraming.h"
#include "App/VoiceMode/VoiceClientMessage.h"
#include "App/VoiceMode/VoiceServerEvent.h"
#include "Support/OutsideNumbers.h"

namespace nuvlo {
namespace {

using E = VoiceServerEvent;
using M = VoiceClientMessage;

std::string wireBytes(std::initializer_list<int> bytes)
{
    std::string text;
    for (const int byte : bytes)
        text.push_back(static_cast<char>(byte));
    return text;
}

TEST(VoiceWireProtocol, ClientMessagesAreSortedCompactObjects)
{
    const std::vector<std::pair<M, std::string>> cases{
        {{M::Hello{VoiceOutputRoute::speaker}}, R"({"output_route":"speaker","protocol":1,"type":"hello"})"},
        {{M::OutputRoute{VoiceOutputRoute::unknown}}, R"({"route":"unknown","type":"output_route"})"},
        {{M::PlaybackStarted{4294967295u}}, R"({"speech_id":4294967295,"type":"playback_started"})"},
        {{M::PlaybackIdle{7}}, R"({"speech_id":7,"type":"playback_idle"})"},
        {{M::Suspend{"meeting"}}, R"({"reason":"meeting","type":"suspend"})"},
        {{M::Resume{}}, R"({"type":"resume"})"},
        {{M::Stop{}}, R"({"type":"stop"})"},
    };
    for (const auto& [message, text] : cases)
        EXPECT_EQ(message.encoded(), text);
}

TEST(VoiceWireProtocol, AudioFramesInBothDirections)
{
    const std::vector<std::int16_t> samples{1, -1, 256};
    EXPECT_EQ(VoiceAudioFraming::clientFrame(samples), wireBytes({0x01, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x01}));
    EXPECT_EQ(VoiceAudioFraming::clientFrame(std::vector<std::int16_t>(1280)).size(), 2561u);
    EXPECT_EQ(VoiceAudioFraming::clientFrame({}), wireBytes({0x01}));

    const auto floats = VoiceAudioFraming::floats(wireBytes({0x00, 0x80, 0xFF, 0x7F, 0x01}));
    ASSERT_EQ(floats.size(), 2u);
    EXPECT_EQ(floats[0], -1.0f);
    EXPECT_EQ(floats[1], 32767.0f / 32768.0f);

    const auto speech = VoiceAudioFraming::speechAudio(wireBytes({0x02, 0x05, 0x00, 0x00, 0x00, 0x10, 0x00}));
    ASSERT_TRUE(speech);
    EXPECT_EQ(speech->speechID, 5u);
    EXPECT_EQ(speech->pcm, wireBytes({0x10, 0x00}));
    EXPECT_EQ(VoiceAudioFraming::speechAudio(wireBytes({0x02, 0x00, 0x00, 0x00, 0x01, 0x10, 0x00}))->speechID, 0x01000000u);
    for (const auto& dropped : {wireBytes({0x02, 0x05, 0x00, 0x00, 0x00, 0x10}), wireBytes({0x02, 0x05, 0x00, 0x00, 0x00}),
                                wireBytes({0x01, 0x05, 0x00, 0x00, 0x00, 0x10, 0x00})})
        EXPECT_FALSE(VoiceAudioFraming::speechAudio(dropped));
}

TEST(VoiceWireProtocol, ServerEventsDecodeWithTheirDefaults)
{
    const std::vector<std::pair<std::string, E>> cases{
        {R"({"type":"ready"})", {E::Ready{"session", "wake_word", ""}}},
        {R"({"type":"ready","mode":"enrollment","entry_mode":7,"voice":"v"})", {E::Ready{"enrollment", "wake_word", "v"}}},
        {R"({"type":"state","state":"speaking"})", {E::State{VoiceServerState::speaking}}},
        {R"({"type":"heard","text":"hi"})", {E::Heard{"hi"}}},
        {R"({"type":"speech_start","speech_id":4294967295})", {E::SpeechStart{4294967295u, ""}}},
        {R"({"type":"speech_end","speech_id":3})", {E::SpeechEnd{3}}},
        {R"({"type":"speech_end","speech_id":3.9})", {E::SpeechEnd{3}}},
        {R"({"type":"stop_playback"})", {E::StopPlayback{}}},
        {R"({"type":"earcon","name":"done"})", {E::Earcon{"done"}}},
        {R"({"type":"enrollment_progress","seconds":3,"segments":2.9})", {E::EnrollmentProgress{{3.0, 2, 20.0, ""}}}},
        {R"({"type":"enrollment_progress","seconds":4.5,"segments":2,"target_seconds":30,"prompt":"Say it"})",
         {E::EnrollmentProgress{{4.5, 2, 30.0, "Say it"}}}},
        {R"({"type":"enrollment_complete","seconds":21.5,"segments":6})", {E::EnrollmentComplete{21.5, 6}}},
        {R"({"type":"error"})", {E::Error{"unknown", "Voice Mode reported an error."}}},
        {R"({"type":"error","code":"busy","message":"m"})", {E::Error{"busy", "m"}}},
        {R"({"type":"closed","reason":"user_request"})", {E::Closed{"user_request"}}},
        {R"({"type":"closed"})", {E::Closed{"unknown"}}},
    };
    for (const auto& [text, event] : cases) {
        const auto decoded = E::decode(text);
        ASSERT_TRUE(decoded) << text;
        EXPECT_EQ(*decoded, event) << text;
    }
}

// Speech ids and phrase counts are any number, truncated, within their range: no other is converted.
TEST(VoiceWireProtocol, NumbersAreTruncatedWithinTheirRange)
{
    for (const auto& number : testing::outsideNumbers()) {
        SCOPED_TRACE(number.text);
        const auto end = E::decode(std::string(R"({"type":"speech_end","speech_id":)") + number.text + "}");
        EXPECT_EQ(end, number.unsigned32Truncated ? std::optional(E{E::SpeechEnd{*number.unsigned32Truncated}}) : std::nullopt);
        const auto complete = E::decode(std::string(R"({"type":"enrollment_complete","seconds":3,"segments":)") + number.text + "}");
        EXPECT_EQ(complete, number.signed64Truncated ? std::optional(E{E::EnrollmentComplete{3, *number.signed64Truncated}})
                                                     : std::nullopt);
    }
}

TEST(VoiceWireProtocol, RefusedEventsGiveNoValue)
{
    for (const char* text : {
             R"({"type":"speech_end","speech_id":-1})",
             R"({"type":"speech_end","speech_id":4294967296})",
             R"({"type":"speech_end"})",
             R"({"type":"speech_end","speech_id":"3"})",
             R"({"type":"state","state":"Speaking"})",
             R"({"type":"heard"})",
             R"({"type":"earcon","name":null})",
             R"({"type":"enrollment_progress","seconds":3})",
             R"({"type":"enrollment_complete","seconds":3,"segments":1e30})",
             R"({"type":"enrollment_complete","seconds":3,"segments":18446744073709551615})",
             R"({"type":"Ready"})",
             R"({"type":5})",
             R"([{"type":"ready"}])",
             "",
             "{",
         })
        EXPECT_FALSE(E::decode(text)) << text;
}

} // namespace
} // namespace nuvlo
