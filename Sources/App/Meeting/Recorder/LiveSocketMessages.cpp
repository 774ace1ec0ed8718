#include "App/Meeting/Recorder/LiveSocketMessages.h"

#include <fmt/format.h>

#include "Platform/Network/WebSocketTask.h"

namespace nuvlo::meeting {

std::string LiveSocketMessages::streamClock(double elapsedSeconds)
{
    return fmt::format(R"({{"type":"native_stream_clock","elapsed_seconds":{:.4f}}})", elapsedSeconds);
}

std::string LiveSocketMessages::streamTiming(double offsetSeconds)
{
    return fmt::format(R"({{"type":"native_stream_timing","stream_offset_seconds":{:.4f}}})", offsetSeconds);
}

std::string LiveSocketMessages::captureState(bool paused)
{
    return fmt::format(R"({{"type":"native_capture_state","paused":{}}})", paused);
}

std::string LiveSocketMessages::liveTranscription(bool enabled)
{
    return fmt::format(R"({{"type":"native_live_transcription","enabled":{}}})", enabled);
}

std::string LiveSocketMessages::forceTerminate() { return R"({"action":"force_terminate","reason":"shutdown"})"; }

std::optional<std::string> LiveSocketMessages::frameText(const net::WebSocketMessage& message)
{
    if (message.kind == net::WebSocketMessage::Kind::text)
        return message.data;
    const auto* bytes = reinterpret_cast<const unsigned char*>(message.data.data());
    std::size_t index = 0;
    const std::size_t size = message.data.size();
    while (index < size) {
        const unsigned char lead = bytes[index];
        const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || index + length > size)
            return std::nullopt;
        for (std::size_t next = 1; next < length; ++next)
            if ((bytes[index + next] & 0xC0) != 0x80)
                return std::nullopt;
        index += length;
    }
    return message.data;
}

} // namespace nuvlo::meeting
