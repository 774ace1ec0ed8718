#include "Services/AudioProcessing/WAVBackupFile.h"

#include <algorithm>
#include <bit>

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::audio {

// The samples go to the file as they are in memory: a WAV file's are little-endian.
static_assert(std::endian::native == std::endian::little);

WAVBackupFile::WAVBackupFile(const std::filesystem::path& path, double sampleRate, std::uint32_t channels,
                             Encoding encoding)
    : header_(WAVBackupHeader::canonical(std::uint32_t(sampleRate), channels, encoding == Encoding::float32))
    , channels_(channels)
    , encoding_(encoding)
{
    auto file = platform::environment().fileSystem->createForRandomAccess(path, platform::FileCreation::replacing);
    if (!file)
        throw TextError(file.error().description);
    file_ = std::move(file.value());
    if (auto written = file_->write(0, header_.counting(0)); !written)
        throw TextError(written.error().description);
    end_ = header_.dataOffset();
}

WAVBackupFile::~WAVBackupFile()
{
    cutOff();
    if (headerPending_)
        (void)file_->write(0, header_.counting(frames_));
}

std::optional<std::string> WAVBackupFile::append(const platform::audio::PCMBuffer& buffer)
{
    const auto frames = buffer.frameLength();
    const auto sourceChannels = buffer.format().channelCount;
    if (frames == 0 || sourceChannels == 0)
        return std::nullopt;
    interleaved_.resize(std::size_t(frames) * channels_);
    for (std::uint32_t c = 0; c < channels_; ++c) {
        const float* samples = buffer.channel(std::min(c, sourceChannels - 1));
        for (std::uint32_t f = 0; f < frames; ++f)
            interleaved_[std::size_t(f) * channels_ + c] = samples[f];
    }
    return appendInterleaved(std::span<const float>(interleaved_), Encoding::float32);
}

std::optional<std::string> WAVBackupFile::append(std::span<const std::int16_t> interleaved)
{
    return appendInterleaved(interleaved, Encoding::pcm16);
}

std::optional<std::string> WAVBackupFile::append(std::span<const float> interleaved)
{
    return appendInterleaved(interleaved, Encoding::float32);
}

// The frames first, then the header counting them: a kill between the two leaves frames that
// `repair` counts. When either write fails the frames are cut off again and the header is
// written whole once more, at the next append or at the close.
template <typename Sample>
std::optional<std::string> WAVBackupFile::appendInterleaved(std::span<const Sample> interleaved, Encoding encoding)
{
    if (encoding != encoding_)
        return std::string(encoding_ == Encoding::pcm16 ? "The backup holds 16-bit samples" : "The backup holds float samples");
    const auto frames = interleaved.size() / channels_;
    if (frames == 0)
        return std::nullopt;
    if (!cutOff())
        return cutError_;
    const std::string_view bytes(reinterpret_cast<const char*>(interleaved.data()), frames * channels_ * sizeof(Sample));
    auto written = file_->write(end_, bytes);
    if (written) {
        written = file_->write(0, header_.counting(frames_ + frames));
        headerPending_ = !written;
    }
    if (!written) {
        cutPending_ = true;
        cutOff();
        return written.error().description;
    }
    end_ += bytes.size();
    frames_ += frames;
    return std::nullopt;
}

bool WAVBackupFile::cutOff()
{
    if (!cutPending_)
        return true;
    if (auto cut = file_->truncate(end_); !cut) {
        cutError_ = cut.error().description;
        return false;
    }
    cutPending_ = false;
    return true;
}

namespace {

TextError brokenHeader(const std::filesystem::path& path)
{
    return TextError("no complete WAV header in \"" + path.string() + "\"");
}

} // namespace

std::uint64_t WAVBackupFile::repair(const std::filesystem::path& path)
{
    auto opened = platform::environment().fileSystem->openForRandomAccess(path);
    if (!opened)
        throw TextError(opened.error().description);
    auto& file = *opened.value();
    const auto size = file.size();
    if (!size)
        throw TextError(size.error().description);
    std::string head(std::size_t(std::min<std::uint64_t>(size.value(), WAVBackupHeader::searchedBytes)), '\0');
    const auto got = file.read(0, head.data(), head.size());
    if (!got)
        throw TextError(got.error().description);
    head.resize(got.value());
    const auto header = WAVBackupHeader::parse(head);
    if (!header)
        throw brokenHeader(path);
    // A partial frame at the end is left out; the bytes stay on disk, past the counted data.
    const auto frames = header->countable((size.value() - header->dataOffset()) / header->blockAlign());
    if (auto written = file.write(0, header->counting(frames)); !written)
        throw TextError(written.error().description);
    return frames;
}

} // namespace nuvlo::audio
