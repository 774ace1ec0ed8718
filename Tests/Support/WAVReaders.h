// The frames of a WAV file as readers outside the client count them: libavformat's demuxer and
// the system Python's `wave` module (16-bit PCM only), each reading the file to its end.
#pragma once

#include <cstdint>
#include <filesystem>

namespace nuvlo::testing {

// Throw std::runtime_error with the reader's own text when it refuses the file.
std::uint64_t framesReadByLibAVFormat(const std::filesystem::path& path);
std::uint64_t framesReadByPythonWave(const std::filesystem::path& path);

} // namespace nuvlo::testing
