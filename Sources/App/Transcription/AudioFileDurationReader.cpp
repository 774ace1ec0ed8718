#include "App/Transcription/AudioFileDurationReader.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "Platform/SharedLibrary.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace nuvlo {

namespace {

// libavformat brings in every codec library with it (more than a hundred); loading it when the first
// file is read keeps that cost out of every start of the client that reads no file.
struct LibAVFormat {
    // The major version the headers describe, so that the structures read here match the library.
    platform::SharedLibrary library{"libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR)};
    decltype(&avformat_alloc_context) allocContext = library.find("avformat_alloc_context");
    decltype(&avformat_open_input) openInput = library.find("avformat_open_input");
    decltype(&avformat_find_stream_info) findStreamInfo = library.find("avformat_find_stream_info");
    decltype(&avformat_close_input) closeInput = library.find("avformat_close_input");
    // libavutil's, found through libavformat's own dependencies.
    decltype(&av_strerror) strerror = library.find("av_strerror");
};

const LibAVFormat& loadedLibAVFormat() { return platform::loadedFunctions<LibAVFormat>("Audio files cannot be read"); }

int isInterrupted(void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; }

std::runtime_error failure(const LibAVFormat& library, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    library.strerror(code, text, sizeof text);
    return std::runtime_error(text);
}

struct Input {
    const LibAVFormat& library;
    AVFormatContext* context = nullptr;
    ~Input() { library.closeInput(&context); }
};

} // namespace

double AudioFileDurationReader::read(const std::filesystem::path& path, const std::atomic<bool>& interrupted)
{
    const LibAVFormat& library = loadedLibAVFormat();
    Input input{library};
    input.context = library.allocContext();
    if (!input.context)
        throw std::runtime_error("Cannot allocate memory");
    input.context->interrupt_callback = {isInterrupted, const_cast<std::atomic<bool>*>(&interrupted)};
    // On failure the library frees the context and clears the pointer.
    if (const int opened = library.openInput(&input.context, path.c_str(), nullptr, nullptr); opened < 0)
        throw failure(library, opened);
    if (const int found = library.findStreamInfo(input.context, nullptr); found < 0)
        throw failure(library, found);
    if (interrupted.load())
        throw failure(library, AVERROR_EXIT);
    if (input.context->duration == AV_NOPTS_VALUE)
        return std::nan("");
    return double(input.context->duration) / AV_TIME_BASE;
}

} // namespace nuvlo
