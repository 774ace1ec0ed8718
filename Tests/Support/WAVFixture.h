// WAV files written by libsndfile into memory, for tests that hand audio bytes to a player, and
// the samples and chunk sizes of one read back from disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace nuvlo::testing {

// `seconds` of a quiet 440 Hz tone, 16-bit mono at `sampleRate`.
std::string wavBytes(double seconds, int sampleRate = 8000);

// The 16-bit samples of the sound file at `path`, all channels interleaved; none when it does not open.
std::vector<std::int16_t> wavShortSamples(const std::filesystem::path& path);

// Where a plain WAV file's header says its RIFF and its data chunk end, and where the file does.
// A whole file has both at its end; either is none when the file has no such chunk.
struct WAVChunkEnds {
    std::uint64_t file = 0;
    std::optional<std::uint64_t> riffEnd;
    std::optional<std::uint64_t> dataStart;
    std::optional<std::uint64_t> dataEnd;
};
WAVChunkEnds wavChunkEnds(const std::filesystem::path& path);

} // namespace nuvlo::testing
