// The playing time of an audio file, read with libavformat. It blocks, so it runs off the main
// thread; raising `interrupted` makes a read under way give up.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>

namespace nuvlo {

struct AudioFileDurationReader {
    // Seconds; NaN when the file does not tell its duration. Throws std::runtime_error with the
    // library's description when the file cannot be read or the read was interrupted.
    using Read = std::function<double(const std::filesystem::path& path, const std::atomic<bool>& interrupted)>;

    static double read(const std::filesystem::path& path, const std::atomic<bool>& interrupted);
};

} // namespace nuvlo
