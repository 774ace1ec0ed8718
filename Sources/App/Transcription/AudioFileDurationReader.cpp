#include "App/Transcription/AudioFileDurationReader.h"

#include <cmath>
#include <stdexcept>
#include <string>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace nuvlo {

namespace {

int isInterrupted(void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; }

std::runtime_error failure(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return std::runtime_error(text);
}

struct Input {
    AVFormatContext* context = nullptr;
    ~Input() { avformat_close_input(&context); }
};

} // namespace

double AudioFileDurationReader::read(const std::filesystem::path& path, const std::atomic<bool>& interrupted)
{
    Input input;
    input.context = avformat_alloc_context();
    if (!input.context)
        throw std::runtime_error("Cannot allocate memory");
    input.context->interrupt_callback = {isInterrupted, const_cast<std::atomic<bool>*>(&interrupted)};
    // On failure the library frees the context and clears the pointer.
    if (const int opened = avformat_open_input(&input.context, path.c_str(), nullptr, nullptr); opened < 0)
        throw failure(opened);
    if (const int found = avformat_find_stream_info(input.context, nullptr); found < 0)
        throw failure(found);
    if (interrupted.load())
        throw failure(AVERROR_EXIT);
    if (input.context->duration == AV_NOPTS_VALUE)
        return std::nan("");
    return double(input.context->duration) / AV_TIME_BASE;
}

} // namespace nuvlo
