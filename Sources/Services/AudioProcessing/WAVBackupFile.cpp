#include "Services/AudioProcessing/WAVBackupFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include <sndfile.h>

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::audio {

namespace {

std::uint64_t littleEndian(const unsigned char* bytes, std::size_t count)
{
    std::uint64_t value = 0;
    for (std::size_t i = count; i-- > 0;)
        value = value << 8 | bytes[i];
    return value;
}

std::string littleEndianBytes(std::uint64_t value, std::size_t count = 4)
{
    std::string bytes(count, '\0');
    for (auto& byte : bytes) {
        byte = char(value & 0xff);
        value >>= 8;
    }
    return bytes;
}

} // namespace

// The file behind the writer's virtual I/O, and the last error of the port, since the writer
// itself only says that a write fell short. The file's length for the writer is where the bytes
// written in full end: a failed write's part is cut off again, and until it can be, no write goes
// past that end, so the header's sizes never count it and no later frame lands short of it.
struct WAVBackupFile::Storage {
    std::unique_ptr<platform::RandomAccessFile> file;
    sf_count_t position = 0;
    sf_count_t end = 0;
    bool cutPending = false;
    std::optional<std::string> lastError;
    std::uint64_t failures = 0;

    static Storage& of(void* user) { return *static_cast<Storage*>(user); }

    static sf_count_t length(void* user) { return of(user).end; }

    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        auto& storage = of(user);
        sf_count_t base = 0;
        if (whence == SEEK_CUR)
            base = storage.position;
        else if (whence == SEEK_END)
            base = storage.end;
        if (base + offset < 0)
            return -1;
        storage.position = base + offset;
        return storage.position;
    }

    static sf_count_t read(void* into, sf_count_t count, void* user)
    {
        auto& storage = of(user);
        const auto available = std::clamp<sf_count_t>(storage.end - storage.position, 0, count);
        auto got = storage.file->read(std::uint64_t(storage.position), into, std::size_t(available));
        if (!got) {
            storage.fail(got.error().description);
            return 0;
        }
        storage.position += sf_count_t(got.value());
        return sf_count_t(got.value());
    }

    static sf_count_t write(const void* bytes, sf_count_t count, void* user)
    {
        auto& storage = of(user);
        if (storage.position + count > storage.end && !storage.cutOff()) {
            storage.failures += 1;
            return 0;
        }
        auto done = storage.file->write(std::uint64_t(storage.position),
                                        std::string_view(static_cast<const char*>(bytes), std::size_t(count)));
        if (!done) {
            storage.fail(done.error().description);
            storage.cutPending = true;
            storage.cutOff();
            return 0;
        }
        storage.position += count;
        storage.end = std::max(storage.end, storage.position);
        return count;
    }

    static sf_count_t tell(void* user) { return of(user).position; }

    void fail(std::string description)
    {
        lastError = std::move(description);
        failures += 1;
    }

    // The writer closes a file of no frames with its RIFF size short of the data chunk's header:
    // a plain header's RIFF size is made to end where the file does.
    void endRIFFAtTheEnd()
    {
        unsigned char head[8];
        auto got = file->read(0, head, sizeof head);
        if (cutPending || !got || got.value() != sizeof head || std::memcmp(head, "RIFF", 4) != 0)
            return;
        if (const auto size = std::uint64_t(end) - 8; littleEndian(head + 4, 4) != size && size <= UINT32_MAX)
            (void)file->write(4, littleEndianBytes(size));
    }

    // Cuts what a failed write left past the end; true when nothing is left there.
    bool cutOff()
    {
        if (!cutPending)
            return true;
        auto cut = file->truncate(std::uint64_t(end));
        if (!cut) {
            lastError = cut.error().description;
            return false;
        }
        cutPending = false;
        return true;
    }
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
    info.format = SF_FORMAT_RF64 | (encoding == Encoding::pcm16 ? SF_FORMAT_PCM_16 : SF_FORMAT_FLOAT);
    file_ = sf_open_virtual(&io, SFM_WRITE, &info, storage_.get());
    if (!file_)
        throw TextError(storage_->lastError.value_or(sf_strerror(nullptr)));
    // A plain WAV header below 4 GiB, the wide one from there on.
    sf_command(file_, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
    sf_command(file_, SFC_SET_UPDATE_HEADER_AUTO, nullptr, SF_TRUE);
}

WAVBackupFile::~WAVBackupFile()
{
    if (file_)
        sf_close(file_);
    storage_->cutOff();
    storage_->endRIFFAtTheEnd();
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

struct HeaderChunk {
    std::uint64_t offset = 0;
    std::string id;
    std::uint64_t size = 0;
};

// Where the header the writer last put down says the frames begin, and what it needs rewritten:
// the plain form's sizes and fact chunk, or the wide form's ds64 chunk.
struct BackupHeader {
    bool wide = false;
    std::uint64_t dataOffset = 0;
    std::uint32_t blockAlign = 0;
    std::optional<std::uint64_t> factOffset;
    std::optional<std::uint64_t> ds64Offset;
    // Every chunk before the data, in order.
    std::vector<HeaderChunk> chunks;
};

constexpr std::uint64_t ds64PayloadBytes = 28;

void check(const platform::FileOutcome& outcome)
{
    if (!outcome)
        throw TextError(outcome.error().description);
}

TextError brokenHeader(const std::filesystem::path& path)
{
    return TextError("no complete WAV header in \"" + path.string() + "\"");
}

std::string readExactly(platform::RandomAccessFile& file, std::uint64_t offset, std::size_t count,
                        const std::filesystem::path& path)
{
    std::string bytes(count, '\0');
    auto got = file.read(offset, bytes.data(), count);
    if (!got)
        throw TextError(got.error().description);
    if (got.value() < count)
        throw brokenHeader(path);
    return bytes;
}

BackupHeader headerOf(platform::RandomAccessFile& file, std::uint64_t size, const std::filesystem::path& path)
{
    const auto broken = [&path] { return brokenHeader(path); };
    const auto read = [&](std::uint64_t offset, std::size_t count) {
        auto bytes = readExactly(file, offset, count, path);
        return std::vector<unsigned char>(bytes.begin(), bytes.end());
    };
    const auto form = read(0, 12);
    BackupHeader header;
    header.wide = std::memcmp(form.data(), "RF64", 4) == 0;
    if ((!header.wide && std::memcmp(form.data(), "RIFF", 4) != 0) || std::memcmp(form.data() + 8, "WAVE", 4) != 0)
        throw broken();
    // The chunks before the frames are complete once a cycle was written; only the sizes lag.
    for (std::uint64_t chunk = 12; chunk + 8 <= size;) {
        const auto bytes = read(chunk, 8);
        const std::string id(bytes.begin(), bytes.begin() + 4);
        const auto length = littleEndian(bytes.data() + 4, 4);
        if (id == "data") {
            if (header.blockAlign == 0 || (header.wide && !header.ds64Offset))
                throw broken();
            header.dataOffset = chunk + 8;
            return header;
        }
        header.chunks.push_back({chunk, id, length});
        if (id == "fmt ")
            header.blockAlign = std::uint32_t(littleEndian(read(chunk + 8, 16).data() + 12, 2));
        else if (id == "fact")
            header.factOffset = chunk + 8;
        else if (id == "ds64" && length >= ds64PayloadBytes)
            header.ds64Offset = chunk + 8;
        chunk += 8 + length + (length & 1);
    }
    throw broken();
}

// The header rewritten in the wide form, in the room the plain one takes: the ds64 chunk where
// the writer's JUNK chunk held its place, the fact chunk's room padded. False, the file
// untouched, when there is no room (a plain file from an older writer).
bool widen(platform::RandomAccessFile& file, BackupHeader& header, const std::filesystem::path& path)
{
    std::string kept;
    for (const auto& chunk : header.chunks) {
        if (chunk.id == "JUNK" || chunk.id == "fact" || chunk.id == "PAD " || chunk.id == "ds64")
            continue;
        kept += readExactly(file, chunk.offset, std::size_t(8 + chunk.size + (chunk.size & 1)), path);
    }
    const std::uint64_t fixed = 12 + 8 + ds64PayloadBytes + 8;
    if (fixed + kept.size() + 8 > header.dataOffset)
        return false;
    const auto padding = header.dataOffset - 8 - (fixed + kept.size());
    std::string bytes = "RF64" + littleEndianBytes(0xffffffff) + "WAVE" + "ds64" + littleEndianBytes(ds64PayloadBytes)
                        + std::string(ds64PayloadBytes, '\0') + kept + "PAD " + littleEndianBytes(padding)
                        + std::string(std::size_t(padding), '\0') + "data" + littleEndianBytes(0xffffffff);
    check(file.write(0, bytes));
    header.wide = true;
    header.ds64Offset = 12 + 8;
    header.factOffset.reset();
    return true;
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
    auto header = headerOf(file, size.value(), path);
    // A partial frame at the end is left out; the bytes stay on disk, past the counted data.
    auto frames = (size.value() - header.dataOffset) / header.blockAlign;
    const auto riffBytes = [&] { return header.dataOffset - 8 + frames * header.blockAlign; };
    // Past what 32 bits count the header takes the wide form; a plain one without room for it
    // counts what 32 bits hold.
    if (!header.wide && riffBytes() > UINT32_MAX && !widen(file, header, path))
        frames = (std::uint64_t(UINT32_MAX) - (header.dataOffset - 8)) / header.blockAlign;
    const auto dataBytes = frames * header.blockAlign;
    if (header.wide) {
        check(file.write(*header.ds64Offset, littleEndianBytes(riffBytes(), 8) + littleEndianBytes(dataBytes, 8)
                                                 + littleEndianBytes(frames, 8)));
        return frames;
    }
    check(file.write(header.dataOffset - 4, littleEndianBytes(dataBytes)));
    check(file.write(4, littleEndianBytes(riffBytes())));
    if (header.factOffset)
        check(file.write(*header.factOffset, littleEndianBytes(frames)));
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
