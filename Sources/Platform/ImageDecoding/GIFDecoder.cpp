// giflib reads the container (the screen, the colour tables, the extensions, a frame's data
// blocks); a frame's LZW codes are decoded here, strictly, since giflib reads a code its table does
// not yet define as something and fills in: a frame whose codes end (an end code or the end of its
// data) before its last pixel, or that holds an undefined code, is refused. The first frame is
// decoded onto the logical screen; the frames after it are never read.
#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

#include <gif_lib.h>

#include "Platform/ImageDecoding/ImageDecoders.h"

namespace nuvlo::platform::decoding {

namespace {

struct GIFSource {
    std::string_view bytes;
    std::size_t at = 0;
};

int readFromSource(GifFileType* gif, GifByteType* into, int count)
{
    auto& source = *static_cast<GIFSource*>(gif->UserData);
    const auto taken = std::min(std::size_t(std::max(count, 0)), source.bytes.size() - source.at);
    std::memcpy(into, source.bytes.data() + source.at, taken);
    source.at += taken;
    return int(taken);
}

struct GIFClose {
    void operator()(GifFileType* gif) const { DGifCloseFile(gif, nullptr); }
};

// The transparent colour a graphic control block names, or -1; the block's other sub-blocks are
// read past. False when the extension is broken.
bool readExtension(GifFileType* gif, int& transparent)
{
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK)
        return false;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        transparent = (block[1] & 1) ? block[4] : -1;
    while (block)
        if (DGifGetExtensionNext(gif, &block) != GIF_OK)
            return false;
    return true;
}

// The row an interlaced frame's `index`th row goes to: every eighth row from 0, from 4, then every
// fourth from 2 and every second from 1.
int interlacedRow(int index, int height)
{
    constexpr int starts[] = {0, 4, 2, 1};
    constexpr int steps[] = {8, 8, 4, 2};
    for (int pass = 0; pass < 4; ++pass) {
        const int rows = height > starts[pass] ? (height - starts[pass] + steps[pass] - 1) / steps[pass] : 0;
        if (index < rows)
            return starts[pass] + index * steps[pass];
        index -= rows;
    }
    return -1;
}

// Where a frame's pixels go on the canvas, in the order its codes give them.
class FramePainter {
public:
    FramePainter(const GifImageDesc& frame, const ColorMapObject& colours, int transparent, Decoded& canvas)
        : frame_(frame), colours_(colours), transparent_(transparent), canvas_(canvas),
          total_(std::uint64_t(frame.Width) * std::uint64_t(frame.Height))
    {
    }

    void paint(GifByteType index)
    {
        if (painted_ >= total_)
            return;
        const auto x = int(painted_ % std::uint64_t(frame_.Width));
        const auto rowIndex = int(painted_ / std::uint64_t(frame_.Width));
        ++painted_;
        const auto row = std::int64_t(frame_.Top) + (frame_.Interlace ? interlacedRow(rowIndex, frame_.Height) : rowIndex);
        const auto column = std::int64_t(frame_.Left) + x;
        if (row >= canvas_.height || column >= canvas_.width || index == transparent_ || index >= colours_.ColorCount)
            return;
        const auto& colour = colours_.Colors[index];
        canvas_.pixels[std::size_t(row) * std::size_t(canvas_.width) + std::size_t(column)] =
            Pixel{colour.Red, colour.Green, colour.Blue, 255};
    }

    bool isFull() const { return painted_ >= total_; }

private:
    const GifImageDesc& frame_;
    const ColorMapObject& colours_;
    int transparent_;
    Decoded& canvas_;
    std::uint64_t total_;
    std::uint64_t painted_ = 0;
};

// GIF's LZW: codes of a width that grows with the table, up to 12 bits, least significant bit
// first across the frame's data blocks.
class LZWDecoder {
public:
    explicit LZWDecoder(int minimumCodeSize) : minimum_(minimumCodeSize) { clear(); }

    bool isValid() const { return minimum_ >= 1 && minimum_ <= 11; }

    // False at a code the table does not define.
    bool feed(const GifByteType* data, int length, FramePainter& painter)
    {
        for (int i = 0; i < length && !ended_; ++i) {
            bits_ |= std::uint32_t(data[i]) << bitCount_;
            bitCount_ += 8;
            while (bitCount_ >= width_ && !ended_) {
                const auto code = int(bits_ & ((1u << width_) - 1));
                bits_ >>= width_;
                bitCount_ -= width_;
                if (!take(code, painter))
                    return false;
            }
        }
        return true;
    }

private:
    static constexpr int tableSize = 4096;

    int clearCode() const { return 1 << minimum_; }

    void clear()
    {
        next_ = clearCode() + 2;
        width_ = minimum_ + 1;
        previous_ = -1;
    }

    GifByteType firstOf(int code) const
    {
        while (code >= clearCode())
            code = prefix_[std::size_t(code)];
        return GifByteType(code);
    }

    void paintString(int code, FramePainter& painter)
    {
        std::size_t depth = 0;
        for (; code >= clearCode(); code = prefix_[std::size_t(code)])
            stack_[depth++] = suffix_[std::size_t(code)];
        painter.paint(GifByteType(code));
        while (depth > 0)
            painter.paint(stack_[--depth]);
    }

    bool take(int code, FramePainter& painter)
    {
        if (code == clearCode()) {
            clear();
            return true;
        }
        if (code == clearCode() + 1) {
            ended_ = true;
            return true;
        }
        if (previous_ < 0) {
            if (code >= clearCode())
                return false;
            painter.paint(GifByteType(code));
            previous_ = code;
            return true;
        }
        if (code > next_ || (code == next_ && next_ >= tableSize))
            return false;
        const GifByteType first = code == next_ ? firstOf(previous_) : firstOf(code);
        if (next_ < tableSize) {
            prefix_[std::size_t(next_)] = std::uint16_t(previous_);
            suffix_[std::size_t(next_)] = first;
            ++next_;
            if (next_ == (1 << width_) && width_ < 12)
                ++width_;
        }
        paintString(code, painter);
        previous_ = code;
        return true;
    }

    int minimum_;
    int next_ = 0;
    int width_ = 0;
    int previous_ = -1;
    bool ended_ = false;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
    std::array<std::uint16_t, tableSize> prefix_{};
    std::array<GifByteType, tableSize> suffix_{};
    std::array<GifByteType, tableSize> stack_{};
};

// The frame's data blocks are read to their end, so a frame cut after its last code is cut too.
bool readFrame(GifFileType* gif, int transparent, Decoded& decoded)
{
    const auto& frame = gif->Image;
    const ColorMapObject* colours = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (!colours || DGifGetCode(gif, &codeSize, &block) != GIF_OK)
        return false;
    FramePainter painter(frame, *colours, transparent, decoded);
    auto lzw = std::make_unique<LZWDecoder>(codeSize);
    if (!lzw->isValid())
        return false;
    while (block) {
        if (!lzw->feed(block + 1, block[0], painter) || DGifGetCodeNext(gif, &block) != GIF_OK)
            return false;
    }
    return painter.isFull();
}

} // namespace

std::optional<Decoded> decodeGIF(std::string_view bytes, const Request& request)
{
    GIFSource source{bytes};
    int error = 0;
    std::unique_ptr<GifFileType, GIFClose> gif(DGifOpen(&source, readFromSource, &error));
    if (!gif)
        return std::nullopt;
    int transparent = -1;
    for (GifRecordType record = UNDEFINED_RECORD_TYPE; record != TERMINATE_RECORD_TYPE;) {
        if (DGifGetRecordType(gif.get(), &record) != GIF_OK)
            return std::nullopt;
        if (record == EXTENSION_RECORD_TYPE && !readExtension(gif.get(), transparent))
            return std::nullopt;
        if (record != IMAGE_DESC_RECORD_TYPE)
            continue;
        if (DGifGetImageDesc(gif.get()) != GIF_OK || !fitsPixelBudget(std::uint64_t(gif->Image.Width), std::uint64_t(gif->Image.Height)))
            return std::nullopt;
        const bool screenless = gif->SWidth < 1 || gif->SHeight < 1;
        auto decoded = canvas(std::uint64_t(screenless ? gif->Image.Width : gif->SWidth),
                              std::uint64_t(screenless ? gif->Image.Height : gif->SHeight), request);
        if (!decoded || request.headerOnly || !readFrame(gif.get(), transparent, *decoded))
            return request.headerOnly ? decoded : std::nullopt;
        return decoded;
    }
    return std::nullopt;
}

} // namespace nuvlo::platform::decoding
