// In a validation session, plays the session's fixture recording as a stream of PCM buffers of
// at most 1024 frames, paced on the clock as a microphone would deliver them, to the same kind of
// callback a microphone tap calls. Main thread only; made with make_shared.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>

#include "Platform/Audio/PCMBuffer.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::platform {
class FileSystem;
}

namespace nuvlo::audio {

class ValidationSyntheticAudioCaptureSource
    : public std::enable_shared_from_this<ValidationSyntheticAudioCaptureSource> {
public:
    using BufferHandler = std::function<void(const platform::audio::PCMBuffer&, const platform::audio::AudioFormat&)>;

    static constexpr std::string_view fixtureRelativePath = "fixtures/audio/transcription-acceptance.wav";
    static constexpr std::uint32_t maximumBufferFrames = 1024;

    // A source for the session's fixture in a validation session whose fixture exists; none otherwise.
    static std::shared_ptr<ValidationSyntheticAudioCaptureSource> configuredForCurrentRuntime(
        platform::FileSystem& fileManager);

    explicit ValidationSyntheticAudioCaptureSource(std::filesystem::path fixtureURL);
    ~ValidationSyntheticAudioCaptureSource();

    const std::filesystem::path& fixtureURL() const { return fixtureURL_; }
    bool isPlaying() const { return playbackID_.has_value(); }

    // Restarts playback from the beginning. Throws the file's opening error, or noInputFormat
    // for a file without a usable format; nothing changes then. The first buffer comes later.
    void start(BufferHandler bufferHandler);
    // No buffer is delivered after it returns.
    void stop();

private:
    struct SoundFile;

    static boost::asio::awaitable<void> playbackLoop(std::weak_ptr<ValidationSyntheticAudioCaptureSource> weak,
                                                     std::string playbackID, std::shared_ptr<SoundFile> file,
                                                     BufferHandler bufferHandler);

    const std::filesystem::path fixtureURL_;
    std::optional<runtime::TaskId> playbackTask_;
    std::optional<std::string> playbackID_;
    runtime::TaskScope tasks_{"ValidationSyntheticAudioCaptureSource"};
};

} // namespace nuvlo::audio
