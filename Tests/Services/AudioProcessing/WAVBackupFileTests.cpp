// The backup file at any length and under a failing disk, read back as libsndfile and `repair`
// read it. Long backups go to the file-system port's sparse files, so that hours of audio take
// no disk and little time.
#include <chrono>
#include <csignal>
#include <fstream>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <sndfile.h>

#include "Platform/FileSystem.h"
#include "Services/AudioProcessing/TextError.h"
#include "Services/AudioProcessing/WAVBackupFile.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/SpecialFiles.h"
#include "Support/WAVReaders.h"

namespace nuvlo::audio {
namespace {

using Encoding = WAVBackupFile::Encoding;

std::uint64_t littleEndianAt(const std::string& bytes, std::size_t offset, std::size_t width)
{
    std::uint64_t value = 0;
    for (std::size_t i = width; i-- > 0;)
        value = value << 8 | std::uint8_t(bytes[offset + i]);
    return value;
}

// What a backup's header says of its length, against the length of the file.
struct HeaderSizes {
    std::uint64_t file = 0;
    std::uint64_t riffEnd = 0;
    std::uint64_t dataEnd = 0;
    std::string form;       // "RIFF" or "RF64"
    std::string firstChunk; // the chunk after "WAVE", with its size: "JUNK 28"
    std::uint64_t formatTag = 0;
};

// A backup read through the file-system port, sparse or not.
class PortSoundFile {
public:
    explicit PortSoundFile(const std::filesystem::path& path)
        : file_(std::move(platform::environment().fileSystem->openForRandomAccess(path).value()))
    {
        SF_VIRTUAL_IO io{&length, &seek, &read, &write, &tell};
        sound_ = sf_open_virtual(&io, SFM_READ, &info_, this);
    }
    ~PortSoundFile()
    {
        if (sound_)
            sf_close(sound_);
    }
    PortSoundFile(const PortSoundFile&) = delete;
    PortSoundFile& operator=(const PortSoundFile&) = delete;

    bool opened() const { return sound_ != nullptr; }
    const SF_INFO& info() const { return info_; }

    // Interleaved samples of `frames` frames from `first` on.
    std::vector<float> floats(sf_count_t first, sf_count_t frames)
    {
        std::vector<float> samples(std::size_t(frames * info_.channels));
        sf_seek(sound_, first, SEEK_SET);
        samples.resize(std::size_t(sf_readf_float(sound_, samples.data(), frames) * info_.channels));
        return samples;
    }
    std::vector<std::int16_t> shorts(sf_count_t first, sf_count_t frames)
    {
        std::vector<std::int16_t> samples(std::size_t(frames * info_.channels));
        sf_seek(sound_, first, SEEK_SET);
        samples.resize(std::size_t(sf_readf_short(sound_, samples.data(), frames) * info_.channels));
        return samples;
    }

    // The RIFF (or the RF64 ds64) and data sizes, as ends in the file.
    HeaderSizes header()
    {
        HeaderSizes sizes;
        sizes.file = file_->size().value();
        std::string bytes(std::size_t(std::min<std::uint64_t>(sizes.file, 4096)), '\0');
        bytes.resize(file_->read(0, bytes.data(), bytes.size()).value());
        if (bytes.size() < 12)
            return sizes;
        sizes.form = bytes.substr(0, 4);
        const bool rf64 = sizes.form == "RF64";
        sizes.riffEnd = 8 + littleEndianAt(bytes, 4, 4);
        std::optional<std::uint64_t> wideData;
        for (std::size_t chunk = 12; chunk + 8 <= bytes.size();) {
            const auto size = littleEndianAt(bytes, chunk + 4, 4);
            if (chunk == 12)
                sizes.firstChunk = fmt::format("{} {}", bytes.substr(chunk, 4), size);
            if (bytes.compare(chunk, 4, "fmt ") == 0 && chunk + 10 <= bytes.size())
                sizes.formatTag = littleEndianAt(bytes, chunk + 8, 2);
            if (bytes.compare(chunk, 4, "ds64") == 0 && rf64) {
                sizes.riffEnd = 8 + littleEndianAt(bytes, chunk + 8, 8);
                wideData = littleEndianAt(bytes, chunk + 16, 8);
            }
            if (bytes.compare(chunk, 4, "data") == 0) {
                sizes.dataEnd = chunk + 8 + wideData.value_or(size);
                break;
            }
            chunk += 8 + size + (size & 1);
        }
        return sizes;
    }

private:
    static PortSoundFile& of(void* user) { return *static_cast<PortSoundFile*>(user); }
    static sf_count_t length(void* user) { return sf_count_t(of(user).file_->size().value()); }
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        auto& self = of(user);
        const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? self.position_ : length(user);
        self.position_ = base + offset;
        return self.position_;
    }
    static sf_count_t read(void* into, sf_count_t count, void* user)
    {
        auto& self = of(user);
        const auto got = self.file_->read(std::uint64_t(self.position_), into, std::size_t(count)).value();
        self.position_ += sf_count_t(got);
        return sf_count_t(got);
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return of(user).position_; }

    std::unique_ptr<platform::RandomAccessFile> file_;
    sf_count_t position_ = 0;
    SF_INFO info_{};
    SNDFILE* sound_ = nullptr;
};

// The formats of the two recorders' backups.
struct BackupFormat {
    const char* name;
    double rate;
    std::uint32_t channels;
    Encoding encoding;
};
constexpr BackupFormat microphoneFormat{"microphone", 16'000, 1, Encoding::pcm16};
constexpr BackupFormat systemAudioFormat{"system audio", 48'000, 2, Encoding::float32};

// Interleaved samples numbered from `first`, each told apart from the others of a test.
std::variant<std::vector<std::int16_t>, std::vector<float>> numberedSamples(const BackupFormat& format,
                                                                            std::uint64_t first, std::size_t count)
{
    if (format.encoding == Encoding::pcm16) {
        std::vector<std::int16_t> samples(count);
        for (std::size_t i = 0; i < count; ++i)
            samples[i] = std::int16_t(std::uint16_t((first + i) & 0xffff));
        return samples;
    }
    std::vector<float> samples(count);
    // Whole multiples of 2^-24 below 1 are exact in a float.
    for (std::size_t i = 0; i < count; ++i)
        samples[i] = float((first + i) & 0xffffff) / 16777216.0f;
    return samples;
}

std::optional<std::string> appendTo(WAVBackupFile& file, const std::variant<std::vector<std::int16_t>, std::vector<float>>& samples)
{
    return std::visit([&](const auto& interleaved) { return file.append(std::span(interleaved)); }, samples);
}

// The numbers of the samples the file holds, in order.
std::vector<std::uint64_t> sampleNumbers(PortSoundFile& sound, const BackupFormat& format)
{
    std::vector<std::uint64_t> numbers;
    if (format.encoding == Encoding::pcm16) {
        for (auto sample : sound.shorts(0, sound.info().frames))
            numbers.push_back(std::uint16_t(sample));
    } else {
        for (auto sample : sound.floats(0, sound.info().frames))
            numbers.push_back(std::uint64_t(double(sample) * 16777216.0));
    }
    return numbers;
}

// The RIFF and the data chunk both end where the file does.
void expectHeaderSizesEndAtTheFile(PortSoundFile& sound)
{
    const auto header = sound.header();
    EXPECT_EQ(header.riffEnd, header.file);
    EXPECT_EQ(header.dataEnd, header.file);
}

// The canonical header below 4 GiB: format tag 1 for 16-bit samples, 3 for float, the room of
// the wide header held by a JUNK chunk first.
void expectCanonicalHeader(PortSoundFile& sound, const BackupFormat& format)
{
    const auto header = sound.header();
    EXPECT_EQ(header.form, "RIFF");
    EXPECT_EQ(header.firstChunk, "JUNK 28");
    EXPECT_EQ(header.formatTag, format.encoding == Encoding::pcm16 ? 1u : 3u);
}

// The wide header: ds64 in the JUNK chunk's place, the format unchanged.
void expectWideHeader(PortSoundFile& sound, const BackupFormat& format)
{
    const auto header = sound.header();
    EXPECT_EQ(header.form, "RF64");
    EXPECT_EQ(header.firstChunk, "ds64 28");
    EXPECT_EQ(header.formatTag, format.encoding == Encoding::pcm16 ? 1u : 3u);
}

// A backup on disk below 4 GiB as every reader sees it: libsndfile, libavformat and, for 16-bit
// samples, the system Python's `wave`, each reading `frames` frames.
void expectEveryReaderCounts(const std::filesystem::path& path, const BackupFormat& format, std::uint64_t frames)
{
    PortSoundFile sound(path);
    ASSERT_TRUE(sound.opened()) << sf_strerror(nullptr);
    EXPECT_EQ(std::uint64_t(sound.info().frames), frames);
    EXPECT_EQ(sound.info().samplerate, int(format.rate));
    EXPECT_EQ(sound.info().channels, int(format.channels));
    expectHeaderSizesEndAtTheFile(sound);
    expectCanonicalHeader(sound, format);
    try {
        EXPECT_EQ(testing::framesReadByLibAVFormat(path), frames);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
    }
    if (format.encoding == Encoding::pcm16) {
        try {
            EXPECT_EQ(testing::framesReadByPythonWave(path), frames);
        } catch (const std::exception& error) {
            ADD_FAILURE() << error.what();
        }
    }
}

struct LongBackupCase {
    BackupFormat format;
    double rate;
    std::chrono::seconds length;
};

class WAVBackupFileTests : public testing::PlatformTest {
protected:
    // The header, and more than a block of ten seconds at the end.
    WAVBackupFileTests() { platform.fileSystem->keepSparse(env.home() / "sparse", 1 << 16, 1 << 22); }

    std::filesystem::path sparsePath(const std::string& name) const { return env.home() / "sparse" / name; }
};

// Every frame appended is counted at any length, in both recorders' formats: the system output's
// 48 kHz stereo float crosses 4 GiB at 3 h 06 min 25 s, the microphone's 16 kHz mono 16-bit at
// about 37 h. Ten seconds a block, the last one numbered.
TEST_F(WAVBackupFileTests, ALongBackupCountsEveryFrameAndEndsWithTheLastOnesWritten)
{
    using namespace std::chrono_literals;
    const std::vector<LongBackupCase> cases{
        {systemAudioFormat, 48'000, 3h},          {systemAudioFormat, 48'000, 3h + 10min},
        {systemAudioFormat, 48'000, 4h},          {systemAudioFormat, 48'000, 8h},
        {systemAudioFormat, 44'100, 3h + 30min},  {microphoneFormat, 16'000, 40h},
    };
    for (const auto& row : cases) {
        const auto name = fmt::format("{} {} Hz {} s", row.format.name, row.rate, row.length.count());
        SCOPED_TRACE(name);
        const auto path = sparsePath(name + ".wav");
        const auto blockFrames = std::size_t(row.rate) * 10;
        const auto blocks = std::size_t(row.length.count()) / 10;
        const auto blockSamples = blockFrames * row.format.channels;
        const auto filler = numberedSamples(row.format, 0, blockSamples);
        const auto last = numberedSamples(row.format, blockSamples, blockSamples);
        {
            WAVBackupFile file(path, row.rate, row.format.channels, row.format.encoding);
            for (std::size_t block = 0; block + 1 < blocks; ++block)
                ASSERT_EQ(appendTo(file, filler), std::nullopt) << block;
            ASSERT_EQ(appendTo(file, last), std::nullopt);
        }
        const auto frames = sf_count_t(blocks * blockFrames);
        for (const char* reader : {"the writer", "repair"}) {
            SCOPED_TRACE(reader);
            if (reader == std::string("repair")) {
                ASSERT_EQ(WAVBackupFile::repair(path), std::uint64_t(frames));
            }
            PortSoundFile sound(path);
            ASSERT_TRUE(sound.opened()) << sf_strerror(nullptr);
            EXPECT_EQ(sound.info().frames, frames);
            expectHeaderSizesEndAtTheFile(sound);
            if (sound.header().file - 8 < 0xffff'ffff) {
                expectCanonicalHeader(sound, row.format);
            } else {
                expectWideHeader(sound, row.format);
            }
            const auto lastFrames = sf_count_t(blockFrames);
            if (row.format.encoding == Encoding::pcm16) {
                EXPECT_EQ(sound.shorts(frames - lastFrames, lastFrames), std::get<0>(last));
            } else {
                EXPECT_EQ(sound.floats(frames - lastFrames, lastFrames), std::get<1>(last));
            }
        }
    }
}

// A recording stopped before its first frame (a silent microphone, a stop at once) leaves a
// backup of no frames whose header still ends at the file, and which `repair` reads as such.
TEST_F(WAVBackupFileTests, ABackupClosedBeforeItsFirstFrameIsAWholeEmptyWAV)
{
    for (const auto& format : {microphoneFormat, systemAudioFormat}) {
        SCOPED_TRACE(format.name);
        const auto path = env.home() / (std::string(format.name) + " empty.wav");
        { WAVBackupFile file(path, format.rate, format.channels, format.encoding); }
        for (const char* reader : {"the writer", "repair"}) {
            SCOPED_TRACE(reader);
            if (reader == std::string("repair")) {
                ASSERT_EQ(WAVBackupFile::repair(path), 0u);
            }
            expectEveryReaderCounts(path, format, 0);
        }
    }
}

// A writer killed past 4 GiB between its frames and the header that counts them: `repair` counts
// them all in the wide header.
TEST_F(WAVBackupFileTests, RepairCountsTheFramesOfAWriterKilledAsItCrossedFourGibibytes)
{
    const auto path = sparsePath("killed.wav");
    const auto blockFrames = std::size_t(48'000) * 10;
    const auto blockSamples = blockFrames * 2;
    // 3 h 06 min 20 s: just short of 4 GiB.
    const std::size_t blocks = 1118;
    const auto filler = numberedSamples(systemAudioFormat, 0, blockSamples);
    {
        WAVBackupFile file(path, 48'000, 2, Encoding::float32);
        for (std::size_t block = 0; block < blocks; ++block)
            ASSERT_EQ(appendTo(file, filler), std::nullopt);
    }
    // The frames of the next ten seconds landed; the header counting them did not.
    const auto last = std::get<1>(numberedSamples(systemAudioFormat, blockSamples, blockSamples));
    {
        auto file = std::move(platform.fileSystem->openForRandomAccess(path).value());
        const auto end = file->size().value();
        ASSERT_LT(end, std::uint64_t(1) << 32);
        ASSERT_TRUE(file->write(end, std::string_view(reinterpret_cast<const char*>(last.data()), last.size() * 4)));
    }
    const auto frames = sf_count_t((blocks + 1) * blockFrames);
    ASSERT_EQ(WAVBackupFile::repair(path), std::uint64_t(frames));
    PortSoundFile sound(path);
    ASSERT_TRUE(sound.opened()) << sf_strerror(nullptr);
    EXPECT_EQ(sound.info().frames, frames);
    expectHeaderSizesEndAtTheFile(sound);
    expectWideHeader(sound, systemAudioFormat);
    EXPECT_EQ(sound.floats(frames - sf_count_t(blockFrames), sf_count_t(blockFrames)), last);
}

// How the failing write lands: the part below a full disk's or the file-size limit's end, or a
// torn write of the port, `landing` bytes into the block.
enum class Fault { noSpace, fileSizeLimit, tornWrite };
// What comes after it: blocks shorter than the torn one on a disk that works again, the fault
// on through the stop, or the fault until the stop and a close on a working disk.
enum class After { shorterBlocks, faultPastTheStop, closeOnAWorkingDisk };

struct CutShortCase {
    Fault fault;
    std::size_t landing;
    After after;
    int blocksBefore; // 0: the first block fails
};

// The file-size limit of the process, with SIGXFSZ ignored, while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes)
    {
        previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &previous_);
        rlimit limit = previous_;
        limit.rlim_cur = rlim_t(bytes);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &previous_);
        std::signal(SIGXFSZ, previousHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit previous_{};
    void (*previousHandler_)(int) = nullptr;
};

TEST_F(WAVBackupFileTests, AWriteCutShortLeavesTheFileAsItWasBeforeIt)
{
    std::vector<CutShortCase> cases;
    for (const int blocksBefore : {6, 0}) {
        for (const auto after : {After::shorterBlocks, After::faultPastTheStop, After::closeOnAWorkingDisk}) {
            cases.push_back({Fault::noSpace, 2'000, after, blocksBefore});
            cases.push_back({Fault::fileSizeLimit, 2'000, after, blocksBefore});
            for (const std::size_t landing : {0, 1, 1'001, 1'600, 3'198})
                cases.push_back({Fault::tornWrite, landing, after, blocksBefore});
        }
    }
    const char* const faultNames[] = {"no space", "the file-size limit", "a torn write"};
    const char* const afterNames[] = {"shorter blocks", "the fault past the stop", "a close on a working disk"};
    int row = 0;
    for (const auto& format : {microphoneFormat, systemAudioFormat}) {
        // A 100 ms block, as the recorders append them.
        const auto blockSamples = std::size_t(format.rate / 10) * format.channels;
        for (const auto& shape : cases) {
            SCOPED_TRACE(fmt::format("{}: {} blocks, {} at {} bytes, then {}", format.name, shape.blocksBefore,
                                     faultNames[int(shape.fault)], shape.landing, afterNames[int(shape.after)]));
            const auto path = env.home() / fmt::format("cut-{}.wav", row++);
            std::uint64_t next = 0;
            std::vector<std::uint64_t> accepted;
            std::optional<FileSizeLimit> sizeLimit;
            {
                WAVBackupFile file(path, format.rate, format.channels, format.encoding);
                const auto append = [&](std::size_t samples) {
                    const auto failure = appendTo(file, numberedSamples(format, next, samples));
                    for (std::size_t i = 0; i < samples && !failure; ++i)
                        accepted.push_back((next + i) & (format.encoding == Encoding::pcm16 ? 0xffff : 0xffffff));
                    next += samples;
                    return failure;
                };
                for (int block = 0; block < shape.blocksBefore; ++block)
                    ASSERT_EQ(append(blockSamples), std::nullopt);
                const auto end = platform.fileSystem->status(path)->size;
                const auto limit = std::uint64_t(end) + shape.landing;
                if (shape.fault == Fault::noSpace)
                    platform.fileSystem->limitWrites(path, limit);
                else if (shape.fault == Fault::fileSizeLimit)
                    sizeLimit.emplace(limit);
                else
                    platform.fileSystem->limitWrites(path, limit, std::errc::io_error);
                EXPECT_NE(append(blockSamples), std::nullopt);
                const auto diskWorksAgain = [&] {
                    platform.fileSystem->removeFaults();
                    sizeLimit.reset();
                };
                if (shape.after == After::shorterBlocks) {
                    diskWorksAgain();
                    for (int block = 0; block < 2; ++block)
                        EXPECT_EQ(append(blockSamples / 16), std::nullopt);
                } else {
                    for (int block = 0; block < 2; ++block)
                        EXPECT_NE(append(blockSamples), std::nullopt);
                    if (shape.after == After::closeOnAWorkingDisk)
                        diskWorksAgain();
                }
            }
            sizeLimit.reset();
            platform.fileSystem->removeFaults();
            for (const char* reader : {"the writer", "repair"}) {
                SCOPED_TRACE(reader);
                if (reader == std::string("repair")) {
                    EXPECT_EQ(WAVBackupFile::repair(path), accepted.size() / format.channels);
                }
                expectEveryReaderCounts(path, format, accepted.size() / format.channels);
                PortSoundFile sound(path);
                EXPECT_EQ(sampleNumbers(sound, format), accepted);
            }
        }
    }
}

// Every shape of backup the recorders leave reads in the tools a person has: the microphone's
// 16-bit mono, the system output's float at the rates taps give, a stop before the first frame,
// and a writer killed between its frames and the header that counts them.
TEST_F(WAVBackupFileTests, EveryBackupShapeReadsInEveryReaderWithAPlainHeader)
{
    struct ShapeCase {
        BackupFormat format;
        int blocks;
        bool killedBeforeTheHeader;
    };
    const BackupFormat cdStereo{"44.1 kHz stereo float", 44'100, 2, Encoding::float32};
    const BackupFormat monoFloat{"16 kHz mono float", 16'000, 1, Encoding::float32};
    std::vector<ShapeCase> cases;
    for (const auto& format : {microphoneFormat, systemAudioFormat, cdStereo, monoFloat}) {
        cases.push_back({format, 12, false});
        cases.push_back({format, 0, false});
        cases.push_back({format, 12, true});
        cases.push_back({format, 0, true});
    }
    int row = 0;
    for (const auto& shape : cases) {
        SCOPED_TRACE(fmt::format("{}: {} blocks{}", shape.format.name, shape.blocks,
                                 shape.killedBeforeTheHeader ? ", killed before the header" : ""));
        const auto path = env.home() / fmt::format("shape-{}.wav", row++);
        const auto blockSamples = std::size_t(shape.format.rate / 10) * shape.format.channels;
        std::uint64_t next = 0;
        {
            WAVBackupFile file(path, shape.format.rate, shape.format.channels, shape.format.encoding);
            for (int block = 0; block < shape.blocks; ++block, next += blockSamples)
                ASSERT_EQ(appendTo(file, numberedSamples(shape.format, next, blockSamples)), std::nullopt);
        }
        if (shape.killedBeforeTheHeader) {
            // The frames of one more block landed, the header counting them did not.
            const auto landed = numberedSamples(shape.format, next, blockSamples);
            std::string bytes;
            std::visit([&](const auto& samples) { bytes.assign(reinterpret_cast<const char*>(samples.data()), samples.size() * sizeof samples[0]); },
                       landed);
            auto file = std::move(platform.fileSystem->openForRandomAccess(path).value());
            ASSERT_TRUE(file->write(file->size().value(), bytes));
            next += blockSamples;
            EXPECT_EQ(WAVBackupFile::repair(path), next / shape.format.channels);
        }
        expectEveryReaderCounts(path, shape.format, next / shape.format.channels);
        PortSoundFile sound(path);
        const auto numbers = sampleNumbers(sound, shape.format);
        ASSERT_EQ(numbers.size(), next);
        for (std::uint64_t i = 0; i < next; ++i)
            ASSERT_EQ(numbers[i], i & (shape.format.encoding == Encoding::pcm16 ? 0xffff : 0xffffff)) << i;
    }
}

// The peak memory of the process, in bytes.
std::uint64_t peakMemory()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return std::uint64_t(usage.ru_maxrss) * 1024;
}

std::string le(std::uint64_t value, std::size_t width = 4)
{
    std::string bytes(width, '\0');
    for (auto& byte : bytes) {
        byte = char(value & 0xff);
        value >>= 8;
    }
    return bytes;
}

std::string chunk(const std::string& id, const std::string& payload) { return id + le(payload.size()) + payload; }

std::string pcmFormatChunk(std::uint32_t blockAlign = 2)
{
    return chunk("fmt ", le(1, 2) + le(1, 2) + le(16'000) + le(16'000 * blockAlign) + le(blockAlign, 2) + le(16, 2));
}

// `repair` looks for the header only in the first 4 KiB and among the first 16 chunks, reading
// them at once: a file that holds none there fails at once, whatever its length, and a header
// that says more than the file holds, or says it twice, counts only what is there or fails.
TEST_F(WAVBackupFileTests, RepairOfAHostileFileEndsAtOnceWithinItsBound)
{
    const auto frames = std::string(2'000, '\x11');
    const auto junk = chunk("JUNK", std::string(28, '\0'));
    const auto ds64 = [](std::uint64_t riff, std::uint64_t data, std::uint64_t samples, std::uint32_t size = 28) {
        return "ds64" + le(size) + le(riff, 8) + le(data, 8) + le(samples, 8) + le(0) + std::string(size - 28, '\0');
    };
    struct HostileCase {
        const char* name;
        std::string head;         // written at the file's start
        std::uint64_t length;     // the file's length: zeros after the head
        bool sparse;
        std::optional<std::uint64_t> frames; // none: refused
    };
    const auto riffWave = "RIFF" + le(0xffff'fff0) + "WAVE";
    const std::vector<HostileCase> cases{
        {"zeros after the RIFF start, 64 MiB", riffWave, std::uint64_t(64) << 20, false, std::nullopt},
        {"zeros after the RIFF start, 4 GiB", riffWave, std::uint64_t(4) << 30, true, std::nullopt},
        {"zeros after the RIFF start, 6 GiB", riffWave, std::uint64_t(6) << 30, true, std::nullopt},
        {"a chunk that runs past the file", riffWave + "JUNK" + le(0xffff'fff8) + pcmFormatChunk() + "data" + le(0) + frames, 0,
         false, std::nullopt},
        {"a format chunk that runs past the window", riffWave + "fmt " + le(0x7fff'ffff) + pcmFormatChunk() + "data" + le(0), 0,
         false, std::nullopt},
        {"a chunk size that wraps 32 bits", riffWave + "LIST" + le(0xffff'ffff) + pcmFormatChunk() + "data" + le(0), 0, false,
         std::nullopt},
        {"empty chunks without end", riffWave + [] { std::string many; for (int i = 0; i < 40; ++i) many += "LIST" + le(0); return many; }() + pcmFormatChunk() + "data" + le(0) + frames,
         0, false, std::nullopt},
        {"two format chunks", riffWave + junk + pcmFormatChunk(2) + pcmFormatChunk(4) + "data" + le(0) + frames, 0, false,
         std::nullopt},
        {"a format chunk of no frame size", riffWave + junk + pcmFormatChunk(0) + "data" + le(0) + frames, 0, false,
         std::nullopt},
        {"data before the format", riffWave + junk + "data" + le(0) + pcmFormatChunk() + frames, 0, false, std::nullopt},
        {"a ds64 too short", "RF64" + le(0xffff'ffff) + "WAVE" + chunk("ds64", std::string(8, '\0')) + pcmFormatChunk()
                                 + "data" + le(0xffff'ffff) + frames,
         0, false, std::nullopt},
        {"a ds64 that says a terabyte", "RF64" + le(0xffff'ffff) + "WAVE" + ds64(std::uint64_t(1) << 40, std::uint64_t(1) << 40, std::uint64_t(1) << 39)
                                            + pcmFormatChunk() + "data" + le(0xffff'ffff) + frames,
         0, false, 1'000},
        {"a data size that says more than the file", riffWave + junk + pcmFormatChunk() + "data" + le(0xffff'fff0) + frames,
         0, false, 1'000},
    };
    int row = 0;
    for (const auto& hostile : cases) {
        SCOPED_TRACE(hostile.name);
        const auto path = hostile.sparse ? sparsePath(fmt::format("hostile-{}.wav", row++))
                                         : env.home() / fmt::format("hostile-{}.wav", row++);
        {
            auto file = std::move(platform.fileSystem->createForRandomAccess(path, platform::FileCreation::replacing).value());
            ASSERT_TRUE(file->write(0, hostile.head));
            if (hostile.length > hostile.head.size()) {
                ASSERT_TRUE(file->truncate(hostile.length));
            }
        }
        const auto memoryBefore = peakMemory();
        const auto start = std::chrono::steady_clock::now();
        std::optional<std::uint64_t> repaired;
        std::string refusal;
        try {
            repaired = WAVBackupFile::repair(path);
        } catch (const TextError& error) {
            refusal = error.what();
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        EXPECT_LT(peakMemory() - memoryBefore, std::uint64_t(8) << 20);
        EXPECT_EQ(repaired, hostile.frames) << refusal;
        if (!hostile.frames) {
            EXPECT_EQ(refusal, "no complete WAV header in \"" + path.string() + "\"");
            continue;
        }
        expectEveryReaderCounts(path, microphoneFormat, *hostile.frames);
    }
}

// Something that is no regular file in a backup's place is refused at once, never opened for
// a read that would wait.
TEST_F(WAVBackupFileTests, RepairRefusesWhatIsNoRegularFileAtOnce)
{
    auto specials = testing::specialFiles();
    specials.push_back({"a FIFO", [this](const std::filesystem::path& path) {
                            const auto fifo = env.home() / "fifo-behind-a-link";
                            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
                            std::filesystem::create_symlink(fifo, path);
                        }});
    int row = 0;
    for (const auto& special : specials) {
        SCOPED_TRACE(special.kind);
        const auto path = env.home() / fmt::format("special-{}.wav", row++);
        special.make(path);
        const auto start = std::chrono::steady_clock::now();
        try {
            WAVBackupFile::repair(path);
            ADD_FAILURE() << "repaired";
        } catch (const TextError& error) {
            EXPECT_EQ(std::string(error.what()), "cannot open \"" + path.string() + "\": not a regular file (" + special.kind + ")");
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(100));
    }
}

} // namespace
} // namespace nuvlo::audio
