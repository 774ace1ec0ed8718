// The backup of a tapped stream: a WAV file of 32-bit float samples at the stream's rate and
// channels, written through the file-system port. Its header is brought up to date after every
// append, so a recorder that is killed leaves a file that reads back to its last append.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Audio/PCMBuffer.h"

struct sf_private_tag;

namespace nuvlo::audio {

class WAVBackupFile {
public:
    // Throws TextError with the file system's or the writer's description.
    WAVBackupFile(const std::filesystem::path& path, double sampleRate, std::uint32_t channels);
    ~WAVBackupFile();
    WAVBackupFile(const WAVBackupFile&) = delete;
    WAVBackupFile& operator=(const WAVBackupFile&) = delete;

    // The description of what failed, or nothing when every frame was written.
    std::optional<std::string> append(const platform::audio::PCMBuffer& buffer);

private:
    struct Storage;
    std::unique_ptr<Storage> storage_;
    ::sf_private_tag* file_ = nullptr;
    std::uint32_t channels_;
    std::vector<float> interleaved_;
};

} // namespace nuvlo::audio
