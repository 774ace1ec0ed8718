// The backup of a captured stream: a WAV file of 32-bit float or 16-bit integer samples at the
// stream's rate and channels, written through the file-system port. Its header is brought up to date after every
// append, after the frames, so it never counts more than the file holds; a recorder killed between the
// two leaves frames past the count, which `repair` brings back. Below 4 GiB the header is a plain
// RIFF one (the extensible format); from there on the file is RF64, whose ds64 chunk counts in
// 64 bits, so a meeting of any length stays one file that audio tools read whole. A failed append
// leaves the file as it was before it: what landed of it is cut off again.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Platform/Audio/PCMBuffer.h"

struct sf_private_tag;

namespace nuvlo::audio {

class WAVBackupFile {
public:
    enum class Encoding { float32, pcm16 };

    // Throws TextError with the file system's or the writer's description.
    WAVBackupFile(const std::filesystem::path& path, double sampleRate, std::uint32_t channels,
                  Encoding encoding = Encoding::float32);
    ~WAVBackupFile();
    WAVBackupFile(const WAVBackupFile&) = delete;
    WAVBackupFile& operator=(const WAVBackupFile&) = delete;

    // The description of what failed, or nothing when every frame was written.
    std::optional<std::string> append(const platform::audio::PCMBuffer& buffer);
    // Interleaved 16-bit samples, stored as they are in a 16-bit file.
    std::optional<std::string> append(std::span<const std::int16_t> interleaved);
    // Interleaved float frames of the file's channel count.
    std::optional<std::string> append(std::span<const float> interleaved);
    std::uint32_t channelCount() const { return channels_; }

    // Makes the header of a backup whose writer stopped anywhere count every whole frame the file
    // holds after it, and no more, in the RF64 form past what 32 bits count; returns that number of
    // frames. Throws TextError when the file cannot be read or holds no complete header.
    static std::uint64_t repair(const std::filesystem::path& path);

private:
    template <typename Sample>
    std::optional<std::string> appendInterleaved(std::span<const Sample> interleaved);
    template <typename Write>
    std::optional<std::string> written(Write write, std::int64_t frames);

    struct Storage;
    std::unique_ptr<Storage> storage_;
    ::sf_private_tag* file_ = nullptr;
    std::uint32_t channels_;
    std::vector<float> interleaved_;
};

} // namespace nuvlo::audio
