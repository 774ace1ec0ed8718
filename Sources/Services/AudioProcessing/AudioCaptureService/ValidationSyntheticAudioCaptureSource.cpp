#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"

#include <chrono>
#include <vector>

#include <boost/asio/post.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <sndfile.h>

#include "Platform/FileSystem.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureError.h"
#include "Services/AudioProcessing/TapAggregateDevice.h"
#include "Services/AudioProcessing/TextError.h"
#include "Support/RunProfileValues.h"
#include "Support/UUIDText.h"

namespace nuvlo::audio {

using namespace platform::audio;

struct ValidationSyntheticAudioCaptureSource::SoundFile {
    SNDFILE* handle = nullptr;
    SF_INFO info{};
    AudioFormat format;
    sf_count_t position = 0;

    ~SoundFile()
    {
        if (handle)
            sf_close(handle);
    }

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
    file->handle = sf_open(fixtureURL_.c_str(), SFM_READ, &file->info);
    if (!file->handle)
        throw TextError(sf_strerror(nullptr));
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
