// WAV files written by libsndfile into memory, for tests that hand audio bytes to a player, and
// the samples of one read back from disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace nuvlo::testing {

// `seconds` of a quiet 440 Hz tone, 16-bit mono at `sampleRate`.
std::string wavBytes(double seconds, int sampleRate = 8000);

// The 16-bit samples of the sound file at `path`, all channels interleaved; none when it does not open.
std::vector<std::int16_t> wavShortSamples(const std::filesystem::path& path);

} // namespace nuvlo::testing
