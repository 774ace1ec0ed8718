#include "App/Transcription/AudioFileDurationReader.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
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
    decltype(&avio_alloc_context) allocIOContext = library.find("avio_alloc_context");
    decltype(&avio_context_free) freeIOContext = library.find("avio_context_free");
    // libavutil's, found through libavformat's own dependencies.
    decltype(&av_strerror) strerror = library.find("av_strerror");
    decltype(&av_malloc) allocate = library.find("av_malloc");
    decltype(&av_freep) freep = library.find("av_freep");
};

const LibAVFormat& loadedLibAVFormat() { return platform::loadedFunctions<LibAVFormat>("Audio files cannot be read"); }

int isInterrupted(void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; }

std::runtime_error failure(const LibAVFormat& library, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    library.strerror(code, text, sizeof text);
    return std::runtime_error(text);
}

// The file the port opened (and checked to be a regular one), which the demuxer reads through
// callbacks: nothing in the file's place makes it wait.
struct PortFileBytes {
    std::unique_ptr<platform::RandomAccessFile> file;
    std::uint64_t position = 0;

    static PortFileBytes& of(void* opaque) { return *static_cast<PortFileBytes*>(opaque); }

    static int read(void* opaque, std::uint8_t* into, int count)
    {
        auto& bytes = of(opaque);
        const auto got = bytes.file->read(bytes.position, into, std::size_t(std::max(count, 0)));
        if (!got)
            return AVERROR(EIO);
        if (got.value() == 0)
            return AVERROR_EOF;
        bytes.position += got.value();
        return int(got.value());
    }

    static std::int64_t seek(void* opaque, std::int64_t offset, int whence)
    {
        auto& bytes = of(opaque);
        const auto size = bytes.file->size();
        if (!size)
            return AVERROR(EIO);
        whence &= ~AVSEEK_FORCE;
        if (whence == AVSEEK_SIZE)
            return std::int64_t(size.value());
        const std::int64_t base = whence == SEEK_CUR ? std::int64_t(bytes.position)
                                  : whence == SEEK_END ? std::int64_t(size.value())
                                                       : 0;
        if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
            return AVERROR(EINVAL);
        if (base + offset < 0)
            return AVERROR(EINVAL);
        bytes.position = std::uint64_t(base + offset);
        return base + offset;
    }
};

struct Input {
    const LibAVFormat& library;
    PortFileBytes bytes;
    AVIOContext* io = nullptr;
    AVFormatContext* context = nullptr;
    ~Input()
    {
        // The reads are the caller's: closing the input leaves them.
        library.closeInput(&context);
        if (io)
            library.freep(&io->buffer);
        library.freeIOContext(&io);
    }
};

constexpr int ioBufferBytes = 64 * 1024;

} // namespace

double AudioFileDurationReader::read(const std::filesystem::path& path, const std::atomic<bool>& interrupted)
{
    const LibAVFormat& library = loadedLibAVFormat();
    auto file = platform::environment().fileSystem->openForReading(path);
    if (!file)
        throw std::runtime_error(file.error().description);
    Input input{library, PortFileBytes{std::move(file.value())}};
    auto* buffer = static_cast<unsigned char*>(library.allocate(ioBufferBytes));
    if (buffer)
        input.io = library.allocIOContext(buffer, ioBufferBytes, 0, &input.bytes, &PortFileBytes::read, nullptr,
                                          &PortFileBytes::seek);
    if (!input.io) {
        library.freep(&buffer);
        throw std::runtime_error("Cannot allocate memory");
    }
    input.context = library.allocContext();
    if (!input.context)
        throw std::runtime_error("Cannot allocate memory");
    input.context->pb = input.io;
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
