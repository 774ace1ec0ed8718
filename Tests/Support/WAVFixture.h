// WAV files written by libsndfile into memory, for tests that hand audio bytes to a player.
#pragma once

#include <string>

namespace nuvlo::testing {

// `seconds` of a quiet 440 Hz tone, 16-bit mono at `sampleRate`.
std::string wavBytes(double seconds, int sampleRate = 8000);

} // namespace nuvlo::testing
