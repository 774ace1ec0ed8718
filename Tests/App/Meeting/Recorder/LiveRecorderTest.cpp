#include "LiveRecorderTest.h"
#include "Services/AudioProcessing/CaptureLivenessTracker.h"

#include <thread>

#include <boost/asio/post.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Support/StartedTask.h"
#include "Support/TestBundle.h"

namespace nuvlo::testing {

const std::string LiveRecorderTest::settingsJSON =
    R"({"model_unload_delay":60,"auto_paste":false,"auto_close_on_paste":false,"language":"en",)"
    R"("selected_model":"whisper-small","live_transcription_by_default":true})";

LiveRecorderTest::LiveRecorderTest()
    : platform(std::make_unique<platform::headless::HeadlessPlatform>(
          testBundle(home.path()),
          platform::headless::HeadlessProcessInfo::forTesting({"NuvloClient"}, {{"HOME", home.path().string()}}),
          std::make_shared<platform::headless::CapturedOutputStream>()))
    , peer(std::make_unique<LiveTranscriptionPeer>(*backend))
{
    platform::installEnvironment(platform->environment());
    setSystemVersion(13, 0);
    platform->processAudio->setDefaultOutputDevice("BuiltInSpeakerDevice");
    backend->seedSettings("/settings/transcription", settingsJSON);
    // The device delivers the wire format itself, so the captured samples go out unchanged.
    engines->setInputFormat(platform::audio::AudioFormat::float32(16'000, 1));
    logTap_ = DevLogger::shared().tap([this](const DevLogEntry& entry) {
        std::lock_guard lock(logMutex_);
        log_.push_back(entry);
    });
    for (const char* name : {meeting::LiveTranscriptionViewModel::recordingStateDidChangeNotification,
                             meeting::LiveTranscriptionViewModel::recordingDidStartNotification})
        notificationTaps_.push_back(platform->notifications->addObserver(name, [this](const platform::Notification& note) {
            const auto* recording = note.userInfo.if_contains("isRecording");
            notifications_.push_back(note.name + (recording ? (recording->as_bool() ? " true" : " false") : ""));
            // The sender is the recorder itself (a released one may still be ending its start).
            if (recording && model_) {
                EXPECT_EQ(note.sender.lock().get(), static_cast<const void*>(model_.get()));
            }
        }));
}

LiveRecorderTest::~LiveRecorderTest()
{
    if (poolReleaser_.joinable())
        poolReleaser_.join();
    releaseBackgroundPool();
    if (model_ && model_->isRecording.get())
        model_->stopRecording(false);
    env.settle();
    model_.reset();
    env.runUntilIdle();
    logTap_ = {};
    notificationTaps_.clear();
    env.resetPlatformEnvironment();
    env.runUntilIdle();
}

meeting::LiveTranscriptionViewModel& LiveRecorderTest::model()
{
    if (!model_) {
        StartedTask<void> refresh(client().updatePortAndCheckStatus());
        waitFor([&] { return refresh.done(); });
        model_ = meeting::LiveTranscriptionViewModel::make({&client(), engines, {}});
    }
    return *model_;
}

void LiveRecorderTest::startRecording()
{
    StartedTask<void> start(model().startRecording());
    waitFor([&] { return start.done(); });
    ASSERT_EQ(model().connectionState.get(), meeting::ConnectionState::recording) << model().statusMessage.get();
}

void LiveRecorderTest::deliverNow(std::uint32_t frames, bool settle)
{
    ASSERT_TRUE(capture_.deliverMicrophone(*engines->engines().back(), frames));
    if (settle)
        env.settle();
}

void LiveRecorderTest::feed(AudioFeed& feed, runtime::Duration span, AudioFeed::Content content)
{
    for (; span > runtime::Duration::zero(); span -= feed.device().bufferSpan) {
        env.fastForwardBy(feed.device().bufferSpan);
        ASSERT_TRUE(deliver(feed.next(content), env.clock().now() - feed.device().bufferSpan));
    }
}

bool LiveRecorderTest::deliver(const platform::audio::PCMBuffer& buffer, std::optional<runtime::TimePoint> firstFrameCaptured)
{
    const bool delivered = deliverUnsettled(buffer, firstFrameCaptured);
    env.settle();
    return delivered;
}

bool LiveRecorderTest::deliverUnsettled(const platform::audio::PCMBuffer& buffer,
                                        std::optional<runtime::TimePoint> firstFrameCaptured)
{
    return NumberedCapture::deliverOnDeviceThread(*engines->engines().back(), buffer, firstFrameCaptured);
}

LiveRecorderTest::Backup LiveRecorderTest::microphoneBackup()
{
    const auto folder = model().recordingBackupFolder();
    return folder ? microphoneBackupIn(*folder) : Backup{};
}

LiveRecorderTest::Backup LiveRecorderTest::microphoneBackupIn(const std::filesystem::path& folder)
{
    return RecordingBackup::microphoneIn(folder);
}

void LiveRecorderTest::setSystemVersion(int major, int minor)
{
    platform->processInfo->setOperatingSystemVersion({major, minor, 0});
}

std::vector<std::filesystem::path> LiveRecorderTest::systemAudioBackups()
{
    std::vector<std::filesystem::path> files;
    const auto recordings = home.path() / "Documents/Nuvlo/Recordings";
    if (!std::filesystem::exists(recordings))
        return files;
    for (const auto& folder : std::filesystem::directory_iterator(recordings))
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (!entry.path().filename().string().starts_with("Microphone-"))
                files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

void LiveRecorderTest::captureGlobalOutput(const platform::audio::AudioStreamBasicDescription& format)
{
    setSystemVersion(14, 2);
    systemTapFormat_ = format;
    platform->processAudio->setTapFormat(format);
    // A cycle every ten hours: the device hands on nothing by itself.
    platform->processAudio->setCycleTiming(std::uint32_t(format.mSampleRate) * 36'000u);
}

void LiveRecorderTest::feedSystemTap(runtime::Duration span)
{
    const auto devices = platform->processAudio->runningDevices();
    ASSERT_EQ(devices.size(), 1u);
    for (; span > runtime::Duration::zero(); span -= std::chrono::milliseconds(100)) {
        env.fastForwardBy(std::chrono::milliseconds(100));
        if (systemTapBusy_ > runtime::Duration::zero())
            platform->processAudio->whenCyclesHandled(devices[0], [&clock = env.clock(), busy = systemTapBusy_] {
                std::mutex mutex;
                std::condition_variable never;
                std::unique_lock lock(mutex);
                clock.blockUntil(lock, never, clock.now() + busy, [] { return false; });
            });
        ASSERT_TRUE(capture_.deliverSystemCycle(*platform->processAudio, devices[0], systemTapFormat_));
        env.settle();
    }
}

LiveRecorderTest::Backup LiveRecorderTest::systemAudioBackup()
{
    const auto files = systemAudioBackups();
    return files.size() == 1 ? RecordingBackup::systemAudioAt(files[0]) : Backup{};
}

std::string LiveRecorderTest::capturedSystemAudio() const { return capture_.systemBytes(); }

std::vector<std::string> LiveRecorderTest::recorderNotifications() const { return notifications_; }

void LiveRecorderTest::deliverChunks(std::size_t count)
{
    for (std::size_t chunk = 0; chunk < count; ++chunk) {
        env.fastForwardBy(std::chrono::milliseconds(100));
        deliverNow(chunkFrames);
    }
}

void LiveRecorderTest::idle(runtime::Duration span)
{
    while (span > runtime::Duration::zero()) {
        const auto step = std::min<runtime::Duration>(span, std::chrono::seconds(1));
        model().microphoneLivenessTracker().markActivity();
        env.fastForwardBy(step);
        span -= step;
    }
}

std::string LiveRecorderTest::capturedAudio() const { return capture_.microphoneBytes(); }

void LiveRecorderTest::holdBackgroundPool()
{
    constexpr unsigned poolThreads = 2;
    poolHold_ = std::make_shared<PoolHold>();
    for (unsigned thread = 0; thread < poolThreads; ++thread)
        boost::asio::post(runtime::Runtime::current().backgroundExecutor(), [hold = poolHold_] {
            std::unique_lock lock(hold->mutex);
            ++hold->holding;
            hold->changed.notify_all();
            hold->changed.wait(lock, [&] { return hold->released; });
        });
    std::unique_lock lock(poolHold_->mutex);
    poolHold_->changed.wait(lock, [&] { return poolHold_->holding == poolThreads; });
}

void LiveRecorderTest::releaseBackgroundPool()
{
    if (!poolHold_)
        return;
    {
        std::lock_guard lock(poolHold_->mutex);
        poolHold_->released = true;
    }
    poolHold_->changed.notify_all();
    poolHold_.reset();
    env.settle();
}

void LiveRecorderTest::releaseBackgroundPoolAfter(runtime::Duration delay)
{
    poolReleaser_ = std::thread([hold = poolHold_, &clock = env.clock(), deadline = env.clock().now() + delay] {
        {
            std::mutex mutex;
            std::condition_variable never;
            std::unique_lock lock(mutex);
            clock.blockUntil(lock, never, deadline, [] { return false; });
        }
        {
            std::lock_guard lock(hold->mutex);
            hold->released = true;
        }
        hold->changed.notify_all();
    });
}

void LiveRecorderTest::waitFor(const std::function<bool()>& done)
{
    ASSERT_TRUE(env.runUntil(done)) << "the condition never held";
}

std::vector<std::string> LiveRecorderTest::warnings() const
{
    std::lock_guard lock(logMutex_);
    std::vector<std::string> lines;
    for (const auto& entry : log_)
        if (entry.level == DevLogLevel::warning && entry.context == meeting::LiveTranscriptionViewModel::logContext)
            lines.push_back(entry.text);
    return lines;
}

std::vector<std::string> LiveRecorderTest::loggedTexts() const
{
    std::lock_guard lock(logMutex_);
    std::vector<std::string> lines;
    for (const auto& entry : log_)
        lines.push_back(entry.text);
    return lines;
}

} // namespace nuvlo::testing
