// A meeting recorder on the headless audio engine against the stand-in's live transcription
// peer, in virtual time. Tests deliver 100 ms chunks of numbered samples from a thread of their
// own, as the audio thread would, and compare what the peer joined with what was captured. The
// system output's tap delivers only the cycles a test hands to it.
#pragma once

#include <condition_variable>
#include <memory>
#include <utility>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "App/Meeting/Recorder/LiveTranscriptionViewModel.h"
#include "App/Meeting/Recorder/NumberedCapture.h"
#include "App/Meeting/Recorder/RecordingBackup.h"
#include "Platform/Headless/HeadlessAudioEngine.h"
#include "Platform/Audio/AudioStreamBasicDescription.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Support/AudioFeed.h"
#include "Support/BackendClientTest.h"
#include "Support/Logging/DevLogger.h"
#include "Support/StandInBackend/LiveTranscriptionPeer.h"

namespace nuvlo::testing {

class LiveRecorderTest : public BackendClientTest {
protected:
    static constexpr std::uint32_t chunkFrames = 1'600;
    static const std::string settingsJSON;

    LiveRecorderTest();
    ~LiveRecorderTest() override;

    // The recorder over the client on the stand-in's port, made on first use.
    meeting::LiveTranscriptionViewModel& model();
    // Starts a recording and waits, virtual time standing, until the start has ended.
    void startRecording();
    // Each chunk: 100 ms of virtual time, then its samples handed to the tap from another thread.
    void deliverChunks(std::size_t count);
    // Virtual time passes while the device goes on delivering, though nothing that is recorded.
    void idle(runtime::Duration span);
    // One buffer of `feed` after each of its spans of virtual time, captured over that span, for
    // `span`; a stall is virtual time passing without this.
    void feed(AudioFeed& feed, runtime::Duration span, AudioFeed::Content content = AudioFeed::Content::noise);
    // One buffer of `frames` numbered samples, without moving time; settled unless `settle` is
    // false (what the device's thread hands over before the main thread runs).
    void deliverNow(std::uint32_t frames, bool settle = true);
    // Hands one buffer to the current engine's tap from another thread, then settles; false
    // when the engine took none. Stamped as captured at `firstFrameCaptured`, by default just
    // before now at its declared rate. A device's thread that has not come back from the tap
    // within half a minute of real time ends the program: it would hang every later step.
    bool deliver(const platform::audio::PCMBuffer& buffer,
                 std::optional<runtime::TimePoint> firstFrameCaptured = std::nullopt);
    bool deliverUnsettled(const platform::audio::PCMBuffer& buffer,
                          std::optional<runtime::TimePoint> firstFrameCaptured = std::nullopt);
    // The bytes of every sample delivered so far.
    std::string capturedAudio() const;
    // The recording's microphone backup: its format and its samples as little-endian bytes.
    using Backup = RecordingBackup;
    Backup microphoneBackup();
    // The microphone backup in `folder`, read once the recorder is gone.
    static Backup microphoneBackupIn(const std::filesystem::path& folder);
    // Notifications of the recorder's state, as "<name> <isRecording>" or "<name>".
    std::vector<std::string> recorderNotifications() const;
    // The system the recorder sees, 13.0 unless a test chooses; before the recorder is made.
    void setSystemVersion(int major, int minor);
    // Every file in the folder of the recording's system-audio backups.
    std::vector<std::filesystem::path> systemAudioBackups();
    // Recordings capture the whole output (a system at 14.2), its tap in `format`; before the
    // recorder is made.
    void captureGlobalOutput(const platform::audio::AudioStreamBasicDescription& format);
    // One cycle of 100 ms of numbered samples after each 100 ms of virtual time, for `span`,
    // handed to the running tap's queue as its device would, without waiting for it.
    void feedSystemTap(runtime::Duration span);
    // From now on the tap's queue first runs a task that takes `busy` of virtual time ahead of
    // every cycle `feedSystemTap` hands to it, as a busy pool makes it late. A stop then waits on
    // virtual time: `whileBlocked` moves it.
    void slowSystemTap(runtime::Duration busy) { systemTapBusy_ = busy; }
    // The only system-audio backup of the recordings: its format and its samples as the 16-bit
    // bytes the system-audio sender makes of them.
    Backup systemAudioBackup();
    // What `systemAudioBackup` holds of every cycle `feedSystemTap` handed over.
    std::string capturedSystemAudio() const;
    // Lets go of the recorder; the next `model()` makes a new one.
    std::weak_ptr<meeting::LiveTranscriptionViewModel> releaseModel() { return std::exchange(model_, nullptr); }
    // Keeps both threads of the background pool busy until the release (or the fixture's end):
    // the backup writer's appends, and what follows each, wait meanwhile.
    void holdBackgroundPool();
    void releaseBackgroundPool();
    // Releases it from a thread of its own once `delay` of virtual time has passed, while the
    // main thread may be blocked (`whileBlocked` moves the time).
    void releaseBackgroundPoolAfter(runtime::Duration delay);
    // Runs the main executor, virtual time standing, until `done` holds.
    void waitFor(const std::function<bool()>& done);
    std::vector<std::string> warnings() const;
    // Every developer-log text so far, of any level and context.
    std::vector<std::string> loggedTexts() const;

    // Its home is the test's, where the recordings' backups go.
    std::unique_ptr<platform::headless::HeadlessPlatform> platform;
    std::shared_ptr<platform::headless::HeadlessAudioEngineFactory> engines =
        std::make_shared<platform::headless::HeadlessAudioEngineFactory>();
    std::unique_ptr<LiveTranscriptionPeer> peer;

private:
    struct PoolHold {
        std::mutex mutex;
        std::condition_variable changed;
        unsigned holding = 0;
        bool released = false;
    };
    std::shared_ptr<meeting::LiveTranscriptionViewModel> model_;
    std::shared_ptr<PoolHold> poolHold_;
    std::thread poolReleaser_;
    NumberedCapture capture_;
    platform::audio::AudioStreamBasicDescription systemTapFormat_;
    runtime::Duration systemTapBusy_{};
    runtime::Subscription logTap_;
    std::vector<runtime::Subscription> notificationTaps_;
    std::vector<std::string> notifications_;
    mutable std::mutex logMutex_;
    std::vector<DevLogEntry> log_;
};

} // namespace nuvlo::testing
