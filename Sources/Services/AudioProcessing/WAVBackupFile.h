// The backup of a captured stream: a WAV file of 32-bit float or 16-bit integer samples at the
// stream's rate and channels, written through the file-system port. Its header is brought up to
// date after every append, after the frames, so it never counts more than the file holds; a
// recorder killed between the two leaves frames past the count, which `repair` brings back. The
// header is a plain one every WAV reader opens below 4 GiB and RF64 from there on (see
// WAVBackupHeader), so a meeting of any length stays one file that audio tools read whole. A
// failed append leaves the file as it was before it: what landed of it is cut off again.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Audio/PCMBuffer.h"
#include "Services/AudioProcessing/WAVBackupHeader.h"

namespace nuvlo::platform {
class RandomAccessFile;
}

namespace nuvlo::audio {

class WAVBackupFile {
public:
    enum class Encoding { float32, pcm16 };

    // Throws TextError with the file system's description.
    WAVBackupFile(const std::filesystem::path& path, double sampleRate, std::uint32_t channels,
                  Encoding encoding = Encoding::float32);
    ~WAVBackupFile();
    WAVBackupFile(const WAVBackupFile&) = delete;
    WAVBackupFile& operator=(const WAVBackupFile&) = delete;

    // The description of what failed, or nothing when every frame was written. Float frames go
    // to a float backup, 16-bit ones to a 16-bit backup.
    std::optional<std::string> append(const platform::audio::PCMBuffer& buffer);
    std::optional<std::string> append(std::span<const std::int16_t> interleaved);
    std::optional<std::string> append(std::span<const float> interleaved);
    std::uint32_t channelCount() const { return channels_; }

    // Makes the header of a backup whose writer stopped anywhere count every whole frame the file
    // holds after it, and no more, in the form that length needs; returns that number of frames.
    // The header is looked for in the file's first bytes alone (WAVBackupHeader's bounds). Throws
    // TextError when the file cannot be read, is no regular file or holds no complete header there.
    static std::uint64_t repair(const std::filesystem::path& path);

private:
    template <typename Sample>
    std::optional<std::string> appendInterleaved(std::span<const Sample> interleaved, Encoding encoding);
    bool cutOff();

    std::unique_ptr<platform::RandomAccessFile> file_;
    WAVBackupHeader header_;
    std::uint32_t channels_;
    Encoding encoding_;
    // Where the counted frames end, and how many they are.
    std::uint64_t end_ = 0;
    std::uint64_t frames_ = 0;
    // A failed write left bytes past `end_`: no write lands until they are cut off.
    bool cutPending_ = false;
    // The header on disk may not be whole or count `frames_`: it is written again.
    bool headerPending_ = false;
    std::optional<std::string> cutError_;
    std::vector<float> interleaved_;
};

} // namespace nuvlo::audio
