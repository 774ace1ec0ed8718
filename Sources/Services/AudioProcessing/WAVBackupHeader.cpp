#include "Services/AudioProcessing/WAVBackupHeader.h"

#include <algorithm>

namespace nuvlo::audio {

namespace {

constexpr std::uint64_t unknown32 = 0xffffffff;
// The ds64 chunk's sizes (RIFF, data, frames) and the length of its table, which stays empty.
constexpr std::size_t ds64Bytes = 28;
constexpr std::size_t wideRoomOffset = 12;

std::uint64_t readLittleEndian(std::string_view bytes, std::size_t offset, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | std::uint8_t(bytes[offset + i]);
    return value;
}

std::string littleEndian(std::uint64_t value, std::size_t width = 4)
{
    std::string bytes(width, '\0');
    for (auto& byte : bytes) {
        byte = char(value & 0xff);
        value >>= 8;
    }
    return bytes;
}

void put(std::string& bytes, std::size_t offset, std::string_view field) { bytes.replace(offset, field.size(), field); }

} // namespace

WAVBackupHeader WAVBackupHeader::canonical(std::uint32_t sampleRate, std::uint32_t channels, bool floatSamples)
{
    const std::uint32_t bits = floatSamples ? 32 : 16;
    WAVBackupHeader header;
    header.blockAlign_ = channels * bits / 8;
    header.hasWideRoom_ = true;
    // A format other than integer PCM carries the size of its extension, none here.
    const auto format = littleEndian(floatSamples ? 3 : 1, 2) + littleEndian(channels, 2) + littleEndian(sampleRate)
                        + littleEndian(std::uint64_t(sampleRate) * header.blockAlign_) + littleEndian(header.blockAlign_, 2)
                        + littleEndian(bits, 2) + (floatSamples ? littleEndian(0, 2) : std::string());
    header.bytes_ = "RIFF" + littleEndian(0) + "WAVE" + "JUNK" + littleEndian(ds64Bytes) + std::string(ds64Bytes, '\0')
                    + "fmt " + littleEndian(format.size()) + format;
    if (floatSamples) {
        header.factOffset_ = header.bytes_.size() + 8;
        header.bytes_ += "fact" + littleEndian(4) + littleEndian(0);
    }
    header.bytes_ += "data" + littleEndian(0);
    return header;
}

std::optional<WAVBackupHeader> WAVBackupHeader::parse(std::string_view bytes)
{
    bytes = bytes.substr(0, searchedBytes);
    if (bytes.size() < 12 || bytes.substr(8, 4) != "WAVE")
        return std::nullopt;
    const bool wide = bytes.substr(0, 4) == "RF64";
    if (!wide && bytes.substr(0, 4) != "RIFF")
        return std::nullopt;
    WAVBackupHeader header;
    bool hasFormat = false;
    std::size_t offset = 12;
    for (std::size_t chunks = 0; chunks < searchedChunks && offset + 8 <= bytes.size(); ++chunks) {
        const auto id = bytes.substr(offset, 4);
        const auto size = readLittleEndian(bytes, offset + 4, 4);
        if (id == "data") {
            if (!hasFormat || (wide && !header.hasWideRoom_))
                return std::nullopt;
            header.bytes_ = std::string(bytes.substr(0, offset + 8));
            return header;
        }
        // Every chunk before the frames lies whole within what is searched.
        const auto end = offset + 8 + size + (size & 1);
        if (end > bytes.size())
            return std::nullopt;
        if (id == "fmt ") {
            if (hasFormat || size < 16)
                return std::nullopt;
            hasFormat = true;
            header.blockAlign_ = std::uint32_t(readLittleEndian(bytes, offset + 20, 2));
            if (header.blockAlign_ == 0 || readLittleEndian(bytes, offset + 10, 2) == 0)
                return std::nullopt;
        } else if (id == "fact" && size >= 4) {
            header.factOffset_ = offset + 8;
        } else if (offset == wideRoomOffset && (id == "JUNK" || id == "ds64") && size >= ds64Bytes) {
            header.hasWideRoom_ = true;
        }
        offset = std::size_t(end);
    }
    return std::nullopt;
}

std::uint64_t WAVBackupHeader::countable(std::uint64_t frames) const
{
    if (hasWideRoom_)
        return frames;
    return std::min(frames, (unknown32 - 1 - (dataOffset() - 8)) / blockAlign_);
}

std::string WAVBackupHeader::counting(std::uint64_t frames) const
{
    frames = countable(frames);
    auto bytes = bytes_;
    const auto dataBytes = frames * blockAlign_;
    const auto riffBytes = dataOffset() - 8 + dataBytes;
    const bool plain = riffBytes < unknown32;
    put(bytes, 0, plain ? "RIFF" : "RF64");
    put(bytes, 4, littleEndian(plain ? riffBytes : unknown32));
    if (hasWideRoom_) {
        put(bytes, wideRoomOffset, plain ? "JUNK" : "ds64");
        put(bytes, wideRoomOffset + 8,
            plain ? std::string(ds64Bytes, '\0')
                  : littleEndian(riffBytes, 8) + littleEndian(dataBytes, 8) + littleEndian(frames, 8) + littleEndian(0));
    }
    if (factOffset_)
        put(bytes, *factOffset_, littleEndian(plain ? frames : unknown32));
    put(bytes, dataOffset() - 4, littleEndian(plain ? dataBytes : unknown32));
    return bytes;
}

} // namespace nuvlo::audio
