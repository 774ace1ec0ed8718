#include "App/VoiceMode/VoiceAudioEngine.h"

#include <cmath>

#include <boost/asio/post.hpp>
#include <fmt/format.h>

#include "App/VoiceMode/VoiceAudioFraming.h"
#include "App/VoiceMode/VoiceCaptureConverter.h"
#include "Platform/Audio/AudioEngine.h"
#include "Platform/Audio/MicrophonePermission.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Platform/Runtime/Runtime.h"
#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"
#include "Services/AudioProcessing/AudioStreamResampler.h"
#include "Services/AudioProcessing/MicrophoneAccessRequest.h"
#include "Support/Logging/DevLogger.h"

namespace nuvlo {

namespace {

constexpr std::string_view voiceEngineLogContext = "VoiceAudioEngine";

std::uint64_t voiceUptimeNanoseconds(const runtime::Clock& clock)
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(clock.now().time_since_epoch()).count());
}

bool voiceSystemDucks()
{
    return platform::environment().processInfo->operatingSystemVersion() >= platform::OperatingSystemVersion{14, 0, 0};
}

} // namespace

VoiceAudioEngine::EngineError VoiceAudioEngine::EngineError::microphoneDenied()
{
    return {Kind::microphoneDenied,
            "Nuvlo needs microphone access for Voice Mode. Allow it in System Settings under Privacy and Security, then start "
            "Voice Mode again."};
}

VoiceAudioEngine::VoiceAudioEngine()
    : playbackFormat_(*platform::audio::AudioFormat::float32(playbackSampleRate, 1))
{
}

VoiceAudioEngine::~VoiceAudioEngine()
{
    if (engine_) {
        engine_->setConfigurationChangeHandler({});
        engine_->removeTap();
        engine_->pause();
    }
}

std::vector<std::uint32_t> VoiceAudioEngine::activeSpeechIDs() const
{
    std::vector<std::uint32_t> ids;
    for (const auto& [id, progress] : playback_)
        ids.push_back(id);
    return ids;
}

boost::asio::awaitable<void> VoiceAudioEngine::start()
{
    if (isRunning_)
        co_return;
    // A validation session's fixture recording plays in the microphone's place; no permission is asked.
    if (auto fixture = audio::ValidationSyntheticAudioCaptureSource::configuredForCurrentRuntime(
            *platform::environment().fileSystem)) {
        startEngine(false, std::move(fixture));
        co_return;
    }
    auto permission = platform::environment().microphonePermission;
    switch (permission->status()) {
    case platform::audio::MicrophoneAuthorization::authorized:
        break;
    case platform::audio::MicrophoneAuthorization::notDetermined: {
        std::weak_ptr<VoiceAudioEngine> weak = weak_from_this();
        const bool granted = co_await audio::requestMicrophoneAccess(permission);
        if (!granted || weak.expired())
            throw EngineError::microphoneDenied();
        break;
    }
    default:
        throw EngineError::microphoneDenied();
    }
    if (isRunning_)
        co_return;
    std::string first;
    try {
        startEngine(true);
        co_return;
    } catch (const EngineError& error) {
        if (error.kind() != EngineError::Kind::engineFailed)
            throw;
        first = error.what();
    }
    auto& log = DevLogger::shared();
    log.warning("Voice Mode could not start with echo cancellation (" + first + "). Retrying without it.", voiceEngineLogContext);
    try {
        startEngine(false);
    } catch (const EngineError& error) {
        if (error.kind() != EngineError::Kind::engineFailed)
            throw;
        const std::string second = error.what();
        log.error("Voice Mode could not start without echo cancellation either (" + second + ").", voiceEngineLogContext);
        throw EngineError::engineFailed(second + " Echo cancellation was also tried first: " + first);
    }
}

void VoiceAudioEngine::startEngine(bool echoCancellation,
                                   std::shared_ptr<audio::ValidationSyntheticAudioCaptureSource> fixture)
{
    auto engine = platform::environment().audioEngines->makeEngine();
    auto converter = std::make_shared<VoiceCaptureConverter>();
    auto clock = runtime::Runtime::current().sharedClock();
    auto capture = [converter, meter = levelMeter_, sink = frameSink_, clock](const platform::audio::PCMBuffer& buffer,
                                                                             const platform::audio::AudioFormat&) {
        auto result = converter->process(buffer);
        // The level goes first, then the buffer's frames.
        meter->update(result.level, voiceUptimeNanoseconds(*clock));
        for (auto& frame : result.frames)
            sink->deliver(std::move(frame));
    };
    platform::audio::AudioFormat format{0, 0};
    if (!fixture) {
        if (echoCancellation) {
            try {
                engine->setVoiceProcessingEnabled(true);
            } catch (const std::exception& error) {
                throw EngineError::engineFailed(std::string("Echo cancellation could not be enabled: ") + error.what());
            }
            // Other applications' sound is lowered as little as the system allows.
            if (voiceSystemDucks())
                engine->setOtherAudioDucking({false, platform::audio::AudioEngine::DuckingLevel::minimum});
        }
        format = engine->inputFormat();
        if (!audio::AudioStreamResampler::accepts(format))
            throw EngineError::engineFailed("No microphone input is available.");
        engine->installTap(tapBufferFrames, format,
                           [capture](const platform::audio::PCMBuffer& buffer, const platform::audio::AudioFormat& tapFormat,
                                     const platform::audio::AudioTimeStamp&) { capture(buffer, tapFormat); });
        tapInstalled_ = true;
    }
    auto player = engine->attachPlayer(playbackFormat_);
    try {
        engine->prepare();
        engine->start();
    } catch (const std::exception& error) {
        if (tapInstalled_)
            engine->removeTap();
        tapInstalled_ = false;
        if (fixture)
            throw EngineError::engineFailed(std::string("The audio engine could not start: ") + error.what());
        throw EngineError::engineFailed(fmt::format(
            "The audio engine could not start: {} (microphone {} Hz, speakers {} Hz, echo cancellation {})", error.what(),
            std::llround(format.sampleRate), std::llround(engine->outputSampleRate()), echoCancellation ? "on" : "off"));
    }
    engine_ = std::move(engine);
    player_ = std::move(player);
    echoCancellationActive_ = echoCancellation;
    isRunning_ = true;
    std::weak_ptr<VoiceAudioEngine> weak = weak_from_this();
    auto main = runtime::Runtime::current().mainExecutor();
    engine_->setConfigurationChangeHandler([weak, main] {
        boost::asio::post(main, [weak] {
            if (auto self = weak.lock(); self && self->onConfigurationChange)
                self->onConfigurationChange();
        });
    });
    if (!fixture)
        return;
    synthetic_ = std::move(fixture);
    try {
        synthetic_->start(std::move(capture));
    } catch (const std::exception& error) {
        stop();
        throw EngineError::engineFailed(std::string("The validation audio fixture could not be read: ") + error.what());
    }
}

void VoiceAudioEngine::stop()
{
    if (auto fixture = std::exchange(synthetic_, nullptr))
        fixture->stop();
    ++playbackGeneration_;
    playback_.clear();
    if (player_)
        player_->stop();
    if (engine_) {
        engine_->setConfigurationChangeHandler({});
        if (tapInstalled_)
            engine_->removeTap();
        engine_->pause();
    }
    tapInstalled_ = false;
    player_.reset();
    engine_.reset();
    isRunning_ = false;
    echoCancellationActive_ = false;
    levelMeter_->update(0, voiceUptimeNanoseconds(runtime::Runtime::current().clock()));
}

void VoiceAudioEngine::enqueuePlayback(std::uint32_t speechID, const std::string& pcm)
{
    if (!player_ || !engine_ || !isRunning_)
        return;
    const auto samples = VoiceAudioFraming::floats(pcm);
    if (samples.empty())
        return;
    auto buffer = platform::audio::PCMBuffer::make(playbackFormat_, std::uint32_t(samples.size()));
    if (!buffer)
        return;
    std::copy(samples.begin(), samples.end(), buffer->channel(0));
    buffer->setFrameLength(std::uint32_t(samples.size()));
    auto& progress = playback_[speechID];
    if (progress.scheduled == 0 && onPlaybackStarted)
        onPlaybackStarted(speechID);
    ++playback_[speechID].scheduled;
    std::weak_ptr<VoiceAudioEngine> weak = weak_from_this();
    auto main = runtime::Runtime::current().mainExecutor();
    player_->scheduleBuffer(std::move(*buffer), [weak, main, speechID, generation = playbackGeneration_] {
        boost::asio::post(main, [weak, speechID, generation] {
            if (auto self = weak.lock())
                self->chunkFinished(speechID, generation);
        });
    });
    if (!player_->isPlaying())
        player_->play();
}

void VoiceAudioEngine::chunkFinished(std::uint32_t speechID, std::uint64_t generation)
{
    if (generation != playbackGeneration_)
        return;
    if (auto found = playback_.find(speechID); found != playback_.end())
        ++found->second.finished;
    evaluateIdleness(speechID);
}

void VoiceAudioEngine::speechEnded(std::uint32_t speechID)
{
    auto found = playback_.find(speechID);
    if (found == playback_.end()) {
        if (onPlaybackIdle)
            onPlaybackIdle(speechID);
        return;
    }
    found->second.ended = true;
    evaluateIdleness(speechID);
}

void VoiceAudioEngine::evaluateIdleness(std::uint32_t speechID)
{
    auto found = playback_.find(speechID);
    if (found == playback_.end() || !found->second.ended || found->second.finished < found->second.scheduled)
        return;
    playback_.erase(found);
    if (onPlaybackIdle)
        onPlaybackIdle(speechID);
}

void VoiceAudioEngine::stopPlayback()
{
    ++playbackGeneration_;
    playback_.clear();
    if (player_)
        player_->stop();
}

} // namespace nuvlo
