#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"

#include <chrono>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <sndfile.h>

#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"
#include "Services/AudioProcessing/TapAggregateDevice.h"
#include "Services/AudioProcessing/TextError.h"
#include "Support/RunProfileValues.h"
#include "Support/UUIDText.h"

namespace nuvlo::audio {

using namespace platform::audio;

// The fixture, decoded through libsndfile's virtual reads of the file the port opened (and
// checked to be a regular one), so nothing in its place makes the decoder wait.
struct ValidationSyntheticAudioCaptureSource::SoundFile {
    std::unique_ptr<platform::RandomAccessFile> file;
    sf_count_t offset = 0;
    SNDFILE* handle = nullptr;
    SF_INFO info{};
    AudioFormat format;
    sf_count_t position = 0;

    ~SoundFile()
    {
        if (handle)
            sf_close(handle);
    }

    // Throws TextError with the port's or the decoder's description.
    void open(const std::filesystem::path& path)
    {
        auto opened = platform::environment().fileSystem->openForReading(path);
        if (!opened)
            throw TextError(opened.error().description);
        file = std::move(opened.value());
        SF_VIRTUAL_IO io{&length, &seek, &readBytes, &write, &tell};
        handle = sf_open_virtual(&io, SFM_READ, &info, this);
        if (!handle)
            throw TextError(sf_strerror(nullptr));
    }

    static SoundFile& of(void* user) { return *static_cast<SoundFile*>(user); }
    static sf_count_t length(void* user)
    {
        const auto size = of(user).file->size();
        return size ? sf_count_t(size.value()) : -1;
    }
    static sf_count_t seek(sf_count_t offset, int whence, void* user)
    {
        auto& self = of(user);
        const sf_count_t base = whence == SEEK_CUR ? self.offset : whence == SEEK_END ? length(user) : 0;
        if (base < 0 || base + offset < 0)
            return -1;
        self.offset = base + offset;
        return self.offset;
    }
    static sf_count_t readBytes(void* into, sf_count_t count, void* user)
    {
        auto& self = of(user);
        const auto got = self.file->read(std::uint64_t(self.offset), into, std::size_t(std::max<sf_count_t>(count, 0)));
        if (!got)
            return 0;
        self.offset += sf_count_t(got.value());
        return sf_count_t(got.value());
    }
    static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t tell(void* user) { return of(user).offset; }

    // Up to `maximumBufferFrames` frames in the processing format; none when nothing is left or
    // the read fails.
    std::optional<PCMBuffer> read()
    {
        if (position >= info.frames)
            return std::nullopt;
        const auto frames = std::uint32_t(std::min<sf_count_t>(info.frames - position, maximumBufferFrames));
        auto buffer = PCMBuffer::make(format, frames);
        if (!buffer)
            return std::nullopt;
        std::vector<float> interleaved(std::size_t(frames) * format.channelCount);
        const auto got = sf_readf_float(handle, interleaved.data(), frames);
        if (got <= 0)
            return std::nullopt;
        position += got;
        buffer->setFrameLength(std::uint32_t(got));
        for (std::uint32_t c = 0; c < format.channelCount; ++c)
            for (sf_count_t f = 0; f < got; ++f)
                buffer->channel(c)[f] = interleaved[std::size_t(f) * format.channelCount + c];
        return buffer;
    }
};

std::shared_ptr<ValidationSyntheticAudioCaptureSource> ValidationSyntheticAudioCaptureSource::configuredForCurrentRuntime(
    platform::FileSystem& fileManager)
{
    const auto& profile = RunProfileValues::current();
    if (!profile.isValidation || !profile.sessionRoot)
        return nullptr;
    const auto fixture = (*profile.sessionRoot / std::string(fixtureRelativePath)).lexically_normal();
    if (!fileManager.fileExists(fixture))
        return nullptr;
    return std::make_shared<ValidationSyntheticAudioCaptureSource>(fixture);
}

ValidationSyntheticAudioCaptureSource::ValidationSyntheticAudioCaptureSource(std::filesystem::path fixtureURL)
    : fixtureURL_(std::move(fixtureURL))
{
}

ValidationSyntheticAudioCaptureSource::~ValidationSyntheticAudioCaptureSource() = default;

void ValidationSyntheticAudioCaptureSource::start(BufferHandler bufferHandler)
{
    stop();
    auto file = std::make_shared<SoundFile>();
    file->open(fixtureURL_);
    auto format = AudioFormat::float32(double(file->info.samplerate), std::uint32_t(std::max(file->info.channels, 0)));
    if (!format)
        throw AudioCaptureError(AudioCaptureError::Kind::noInputFormat);
    file->format = *format;
    playbackID_ = newUUIDText();
    playbackTask_ = tasks_.spawn("validation playback",
                                 playbackLoop(weak_from_this(), *playbackID_, std::move(file), std::move(bufferHandler)));
}

void ValidationSyntheticAudioCaptureSource::stop()
{
    playbackID_.reset();
    if (playbackTask_)
        tasks_.cancel(*playbackTask_);
    playbackTask_.reset();
}

boost::asio::awaitable<void> ValidationSyntheticAudioCaptureSource::playbackLoop(
    std::weak_ptr<ValidationSyntheticAudioCaptureSource> weak, std::string playbackID, std::shared_ptr<SoundFile> file,
    BufferHandler bufferHandler)
{
    // The first buffer comes after start() has returned, even when the task began at once.
    auto executor = co_await boost::asio::this_coro::executor;
    co_await boost::asio::post(executor, boost::asio::use_awaitable);
    auto source = weak.lock();
    if (!source)
        co_return;
    while (source->playbackID_ == playbackID) {
        auto state = co_await boost::asio::this_coro::cancellation_state;
        if (state.cancelled() != boost::asio::cancellation_type::none)
            break;
        auto buffer = file->read();
        if (!buffer)
            break;
        bufferHandler(*buffer, file->format);
        const auto nanoseconds =
            std::int64_t(double(buffer->frameLength()) / file->format.sampleRate * 1'000'000'000.0);
        const bool elapsed = co_await runtime::sleepFor(std::chrono::nanoseconds(nanoseconds));
        if (!elapsed)
            break;
    }
    if (source->playbackID_ == playbackID) {
        source->playbackID_.reset();
        source->playbackTask_.reset();
    }
}

} // namespace nuvlo::audio
