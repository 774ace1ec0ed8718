// The header of a backup, up to its frames, in the two forms it takes. Below what 32 bits count
// it is a plain WAV header every reader opens: "RIFF"/"WAVE", a JUNK chunk first holding the room
// of a ds64 chunk, the format (tag 1 for 16-bit integer samples, tag 3 with its fact chunk for
// float), then the data. Past that the same bytes become RF64: the JUNK chunk turns into the ds64
// chunk that counts in 64 bits, and the 32-bit sizes read 0xFFFFFFFF.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace nuvlo::audio {

class WAVBackupHeader {
public:
    // The header a new backup starts with.
    static WAVBackupHeader canonical(std::uint32_t sampleRate, std::uint32_t channels, bool floatSamples);

    // How much of a file `parse` looks at, at most: the header is found there or not at all.
    static constexpr std::size_t searchedBytes = 4096;
    static constexpr std::size_t searchedChunks = 16;
    // The header at the start of `bytes` (a file's first bytes): one form, one format chunk with
    // a frame size, then the data chunk, all within the bounds above; none otherwise.
    static std::optional<WAVBackupHeader> parse(std::string_view bytes);

    std::uint64_t dataOffset() const { return bytes_.size(); }
    std::uint32_t blockAlign() const { return blockAlign_; }
    // The most frames the header can count: without the room for a ds64 chunk, what 32 bits hold.
    std::uint64_t countable(std::uint64_t frames) const;
    // The whole header, counting `frames` (at most `countable`) frames, in the form they need.
    std::string counting(std::uint64_t frames) const;

private:
    WAVBackupHeader() = default;

    std::string bytes_;
    std::uint32_t blockAlign_ = 0;
    // The JUNK or ds64 chunk that can hold the 64-bit sizes, first after "WAVE".
    bool hasWideRoom_ = false;
    std::optional<std::size_t> factOffset_;
};

} // namespace nuvlo::audio
