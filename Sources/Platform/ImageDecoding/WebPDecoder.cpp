// libwebp's demuxer accepts a container only when every chunk it declares is there whole; its
// decoder, given all the bytes at once, reports a frame whose data ends before its last block. The
// first frame of an animation is decoded into the canvas at its place; no other frame is read.
#include <memory>

#include <webp/decode.h>
#include <webp/demux.h>

#include "Platform/ImageDecoding/ImageDecoders.h"

namespace nuvlo::platform::decoding {

namespace {

struct DemuxDelete {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};

struct IteratorRelease {
    void operator()(WebPIterator* iterator) const { WebPDemuxReleaseIterator(iterator); }
};

bool decodeFrameInto(const WebPIterator& frame, Decoded& decoded)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config) || WebPGetFeatures(frame.fragment.bytes, frame.fragment.size, &config.input) != VP8_STATUS_OK)
        return false;
    if (config.input.width != frame.width || config.input.height != frame.height)
        return false;
    const auto stride = std::size_t(decoded.width) * sizeof(Pixel);
    auto* origin = &decoded.pixels[std::size_t(frame.y_offset) * std::size_t(decoded.width) + std::size_t(frame.x_offset)];
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<std::uint8_t*>(origin);
    config.output.u.RGBA.stride = int(stride);
    config.output.u.RGBA.size = stride * std::size_t(frame.height - 1) + std::size_t(frame.width) * sizeof(Pixel);
    const auto status = WebPDecode(frame.fragment.bytes, frame.fragment.size, &config);
    WebPFreeDecBuffer(&config.output);
    return status == VP8_STATUS_OK;
}

} // namespace

std::optional<Decoded> decodeWebP(std::string_view bytes, const Request& request)
{
    const WebPData data{reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    std::unique_ptr<WebPDemuxer, DemuxDelete> demux(WebPDemux(&data));
    if (!demux)
        return std::nullopt;
    WebPIterator frame{};
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame))
        return std::nullopt;
    std::unique_ptr<WebPIterator, IteratorRelease> release(&frame);
    if (!fitsPixelBudget(std::uint64_t(frame.width), std::uint64_t(frame.height)))
        return std::nullopt;
    auto decoded = canvas(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH), WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT), request);
    if (!decoded || request.headerOnly)
        return decoded;
    if (std::int64_t(frame.x_offset) + frame.width > decoded->width || std::int64_t(frame.y_offset) + frame.height > decoded->height)
        return std::nullopt;
    if (!decodeFrameInto(frame, *decoded))
        return std::nullopt;
    return decoded;
}

} // namespace nuvlo::platform::decoding
