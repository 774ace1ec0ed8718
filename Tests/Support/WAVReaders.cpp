#include "Support/WAVReaders.h"

#include <array>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "Platform/SharedLibrary.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/error.h>
}

namespace nuvlo::testing {

namespace {

struct LibAVDemuxer {
    platform::SharedLibrary library{"libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR)};
    decltype(&avformat_open_input) openInput = library.find("avformat_open_input");
    decltype(&avformat_find_stream_info) findStreamInfo = library.find("avformat_find_stream_info");
    decltype(&avformat_close_input) closeInput = library.find("avformat_close_input");
    decltype(&av_read_frame) readFrame = library.find("av_read_frame");
    // libavcodec's and libavutil's, found through libavformat's own dependencies.
    decltype(&av_packet_alloc) packetAlloc = library.find("av_packet_alloc");
    decltype(&av_packet_unref) packetUnref = library.find("av_packet_unref");
    decltype(&av_packet_free) packetFree = library.find("av_packet_free");
    decltype(&av_strerror) strerror = library.find("av_strerror");
};

std::runtime_error libAVFailure(const LibAVDemuxer& av, int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av.strerror(code, text, sizeof text);
    return std::runtime_error(fmt::format("libavformat: {}", text));
}

} // namespace

std::uint64_t framesReadByLibAVFormat(const std::filesystem::path& path)
{
    const auto& av = platform::loadedFunctions<LibAVDemuxer>("libavformat");
    AVFormatContext* context = nullptr;
    if (const int opened = av.openInput(&context, path.c_str(), nullptr, nullptr); opened < 0)
        throw libAVFailure(av, opened);
    const std::unique_ptr<AVFormatContext*, void (*)(AVFormatContext**)> closing(&context, av.closeInput);
    if (const int found = av.findStreamInfo(context, nullptr); found < 0)
        throw libAVFailure(av, found);
    if (context->nb_streams != 1 || context->streams[0]->codecpar->block_align <= 0)
        throw std::runtime_error("libavformat: not one stream of whole frames");
    const auto blockAlign = std::uint64_t(context->streams[0]->codecpar->block_align);
    AVPacket* packet = av.packetAlloc();
    std::uint64_t bytes = 0;
    int read = 0;
    while ((read = av.readFrame(context, packet)) >= 0) {
        bytes += std::uint64_t(packet->size);
        av.packetUnref(packet);
    }
    av.packetFree(&packet);
    if (read != AVERROR_EOF)
        throw libAVFailure(av, read);
    return bytes / blockAlign;
}

std::uint64_t framesReadByPythonWave(const std::filesystem::path& path)
{
    // The frames it reads, not only those the header announces.
    static constexpr const char* script = "import sys, wave\n"
                                          "with wave.open(sys.argv[1]) as w:\n"
                                          "    print(len(w.readframes(w.getnframes() + 1)) // (w.getnchannels() * w.getsampwidth()))\n";
    const auto quoted = [](const std::string& text) {
        std::string result = "'";
        for (char c : text)
            result += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return result + "'";
    };
    const auto command = fmt::format("/usr/bin/python3 -c {} {} 2>&1", quoted(script), quoted(path.string()));
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), ::pclose);
    if (!pipe)
        throw std::runtime_error("python3 did not start");
    std::string output;
    std::array<char, 4096> buffer{};
    while (const auto got = std::fread(buffer.data(), 1, buffer.size(), pipe.get()))
        output.append(buffer.data(), got);
    const int status = ::pclose(pipe.release());
    if (status != 0)
        throw std::runtime_error("python3 wave: " + output);
    return std::stoull(output);
}

} // namespace nuvlo::testing
