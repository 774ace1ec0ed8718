#include "Services/AudioProcessing/WAVBackupFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <sndfile.h>

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::audio {

// The file behind the writer's virtual I/O, and the last error of the port, since the writer
// itself only says that a write fell short.
struct WAVBackupFile::Storage {
    std::unique_ptr<platform::RandomAccessFile> file;
    sf_count_t position = 0;
    std::optional<std::string> lastError;
    std::uint64_t failures = 0;

    static Storage& of(void* user) { return *static_cast<Storage*>(user); }

    static sf_count_t length(void* user)
    {
        auto size = of(user).file->size();
        return size ? sf_count_t(size.value()) : -1;
    }

    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        auto& storage = of(user);
        sf_count_t base = 0;
        if (whence == SEEK_CUR)
            base = storage.position;
        else if (whence == SEEK_END)
            base = length(user);
        if (base < 0 || base + offset < 0)
            return -1;
        storage.position = base + offset;
        return storage.position;
    }

    static sf_count_t read(void* into, sf_count_t count, void* user)
    {
        auto& storage = of(user);
        auto got = storage.file->read(std::uint64_t(storage.position), into, std::size_t(count));
        if (!got) {
            storage.lastError = got.error().description;
            storage.failures += 1;
            return 0;
        }
        storage.position += sf_count_t(got.value());
        return sf_count_t(got.value());
    }

    static sf_count_t write(const void* bytes, sf_count_t count, void* user)
    {
        auto& storage = of(user);
        auto done = storage.file->write(std::uint64_t(storage.position),
                                        std::string_view(static_cast<const char*>(bytes), std::size_t(count)));
        if (!done) {
            storage.lastError = done.error().description;
            storage.failures += 1;
            return 0;
        }
        storage.position += count;
        return count;
    }

    static sf_count_t tell(void* user) { return of(user).position; }
};

WAVBackupFile::WAVBackupFile(const std::filesystem::path& path, double sampleRate, std::uint32_t channels,
                             Encoding encoding)
    : storage_(std::make_unique<Storage>())
    , channels_(channels)
{
    auto file = platform::environment().fileSystem->createForRandomAccess(path, platform::FileCreation::replacing);
    if (!file)
        throw TextError(file.error().description);
    storage_->file = std::move(file.value());
    SF_VIRTUAL_IO io{&Storage::length, &Storage::seek, &Storage::read, &Storage::write, &Storage::tell};
    SF_INFO info{};
    info.samplerate = int(sampleRate);
    info.channels = int(channels);
    info.format = SF_FORMAT_WAV | (encoding == Encoding::pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    file_ = sf_open_virtual(&io, SFM_WRITE, &info, storage_.get());
    if (!file_)
        throw TextError(storage_->lastError.value_or(sf_strerror(nullptr)));
    sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

WAVBackupFile::~WAVBackupFile()
{
    if (file_)
        sf_close(file_);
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
    return appendInterleaved(std::span<const float>(interleaved_));
}

std::optional<std::string> WAVBackupFile::append(std::span<const std::int16_t> interleaved)
{
    return appendInterleaved(interleaved);
}

std::optional<std::string> WAVBackupFile::append(std::span<const float> interleaved) { return appendInterleaved(interleaved); }

template <typename Sample>
std::optional<std::string> WAVBackupFile::appendInterleaved(std::span<const Sample> interleaved)
{
    const auto frames = sf_count_t(interleaved.size() / channels_);
    if (frames == 0)
        return std::nullopt;
    return written(
        [&] {
            if constexpr (std::is_same_v<Sample, float>)
                return sf_writef_float(file_, interleaved.data(), frames);
            else
                return sf_writef_short(file_, interleaved.data(), frames);
        },
        frames);
}

namespace {

std::uint32_t littleEndian(const unsigned char* bytes, std::size_t count)
{
    std::uint32_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

std::string littleEndianBytes(std::uint32_t value)
{
    std::string bytes(4, '\0');
    for (auto& byte : bytes) {
        byte = char(value & 0xff);
        value >>= 8;
    }
    return bytes;
}

// Where the header the writer last put down says the frames begin, and what it needs rewritten.
struct BackupHeader {
    std::uint64_t dataOffset = 0;
    std::uint32_t blockAlign = 0;
    std::optional<std::uint64_t> factOffset;
};

void check(const platform::FileOutcome& outcome)
{
    if (!outcome)
        throw TextError(outcome.error().description);
}

BackupHeader headerOf(platform::RandomAccessFile& file, std::uint64_t size, const std::filesystem::path& path)
{
    const auto broken = [&path] { return TextError("no complete WAV header in \"" + path.string() + "\""); };
    unsigned char bytes[16];
    const auto read = [&](std::uint64_t offset, std::size_t count) {
        auto got = file.read(offset, bytes, count);
        if (!got)
            throw TextError(got.error().description);
        if (got.value() < count)
            throw broken();
    };
    read(0, 12);
    if (std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        throw broken();
    BackupHeader header;
    // The chunks before the frames are complete once a cycle was written; only the sizes lag.
    for (std::uint64_t chunk = 12; chunk + 8 <= size;) {
        read(chunk, 8);
        const auto length = littleEndian(bytes + 4, 4);
        if (std::memcmp(bytes, "data", 4) == 0) {
            if (header.blockAlign == 0)
                throw broken();
            header.dataOffset = chunk + 8;
            return header;
        }
        if (std::memcmp(bytes, "fmt ", 4) == 0) {
            read(chunk + 8, 16);
            header.blockAlign = littleEndian(bytes + 12, 2);
        } else if (std::memcmp(bytes, "fact", 4) == 0) {
            header.factOffset = chunk + 8;
        }
        chunk += 8 + length + (length & 1);
    }
    throw broken();
}

} // namespace

std::uint64_t WAVBackupFile::repair(const std::filesystem::path& path)
{
    auto opened = platform::environment().fileSystem->openForRandomAccess(path);
    if (!opened)
        throw TextError(opened.error().description);
    auto& file = *opened.value();
    auto size = file.size();
    if (!size)
        throw TextError(size.error().description);
    const auto header = headerOf(file, size.value(), path);
    // A partial frame at the end is left out; the bytes stay on disk, past the counted data.
    // The RIFF size is 32 bits wide: frames past what it can count stay uncounted.
    const auto countable = (std::uint64_t(UINT32_MAX) - (header.dataOffset - 8)) / header.blockAlign;
    const auto frames = std::min((size.value() - header.dataOffset) / header.blockAlign, countable);
    const auto dataBytes = std::uint32_t(frames * header.blockAlign);
    check(file.write(header.dataOffset - 4, littleEndianBytes(dataBytes)));
    check(file.write(4, littleEndianBytes(std::uint32_t(header.dataOffset - 8 + dataBytes))));
    if (header.factOffset)
        check(file.write(*header.factOffset, littleEndianBytes(std::uint32_t(frames))));
    return frames;
}

template <typename Write>
std::optional<std::string> WAVBackupFile::written(Write write, std::int64_t frames)
{
    // The writer says "No Error." for a failed virtual write, so the port's own error is told.
    const auto failuresBefore = storage_->failures;
    if (write() == frames && storage_->failures == failuresBefore)
        return std::nullopt;
    return storage_->lastError.value_or(sf_strerror(file_));
}

} // namespace nuvlo::audio
