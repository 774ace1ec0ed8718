#include "App/Meeting/Recorder/LiveSocketMessages.h"

#include <fmt/format.h>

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

} // namespace nuvlo::meeting
