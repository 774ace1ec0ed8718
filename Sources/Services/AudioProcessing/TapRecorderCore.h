// The per-cycle work both tap recorders share, on the recorder's own strand: the WAV backup in
// the tap's format, a smoothed level published on the main thread, and 16 kHz mono float blocks
// for the consumer after the rate estimate and the resampler: one block per cycle, and the
// converter's tail when the recording ends, so the consumer gets every sample of it, each block
// with the moment its last sample was captured. The main thread does not wait for the strand to
// begin a recording; it waits for it to end one, which takes only the cycles already handed over.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/strand.hpp>

#include "Platform/Audio/PCMBuffer.h"
#include "Platform/Runtime/Observable.h"
#include "Services/AudioProcessing/AudioInputRateEstimator.h"
#include "Services/AudioProcessing/AudioStreamResampler.h"
#include "Services/AudioProcessing/TapAggregateDevice.h"
#include "Services/AudioProcessing/WAVBackupFile.h"

namespace nuvlo::audio {

class TapRecorderCore : public std::enable_shared_from_this<TapRecorderCore> {
public:
    struct Behaviour {
        // Unreadable cycles in a row are reported once, naming this application.
        std::optional<std::string> failureReportName;
        // Failed appends are logged under this context.
        std::optional<std::string> logContext;
        // Estimate and convert only while a consumer is set.
        bool convertOnlyForConsumer = true;
    };

    TapRecorderCore(std::string queueLabel, Behaviour behaviour);

    using Queue = boost::asio::strand<boost::asio::any_io_executor>;
    const Queue& queue() const { return queue_; }
    const std::string& queueLabel() const { return queueLabel_; }

    // A converted block and the moment its last sample was captured, in seconds of the runtime's
    // monotonic clock.
    using Consumer = std::function<void(const std::string& block, double capturedUntil)>;

    // Set by the owner before a recording starts.
    Consumer onAudioDataAvailable;
    std::function<void(const std::string&)> onRecordingFailure;

    bool isRecording() const { return isRecording_.load(); }
    void setRecording(bool recording) { isRecording_.store(recording); }
    // Main thread only.
    runtime::Observable<float>& audioLevel() { return audioLevel_; }

    // Before the tap runs, queued ahead of its cycles: estimator at the format's rate, the
    // backup, failure counts cleared. Returns at once.
    void begin(const platform::audio::AudioFormat& format, std::unique_ptr<WAVBackupFile> backup);
    // Holds the core weakly and the format strongly.
    AudioDeviceIOBlock ioBlock(const platform::audio::AudioFormat& format);
    // Ends the recording after the cycles already handed to the queue, once per recording: on the
    // queue the backup is closed and the converter's tail handed on. From any thread; returns at
    // once.
    void end();
    // Main thread. Runs `stopTap` (once it returns, the tap hands over no further cycle) while
    // recording, ends the recording after it, and returns once the recording is over on the queue.
    void finish(const std::function<void()>& stopTap);
    // Main thread, as the owner goes: ends the recording without handing anything on; the
    // consumer and the failure report are not called once it returns.
    void detach();

    // Runs `work` on the queue and waits for it; at once when already on the queue.
    template <typename Work>
    void runOnQueue(Work&& work);

private:
    void handleCycle(const platform::audio::AudioFormat& format, const platform::audio::AudioBufferList& input,
                     double capturedFrom);
    void handleUnreadableCycle();
    void meter(const platform::audio::PCMBuffer& buffer);
    void deliver(const platform::audio::PCMBuffer& buffer, double capturedFrom);
    void handOn(const std::string& block, double capturedUntil);
    void endOnQueue();
    void publishLevel(float level);
    void syncOnQueue(std::function<void()> work);

    std::string queueLabel_;
    Behaviour behaviour_;
    Queue queue_;
    std::atomic<bool> isRecording_{false};
    // A recording began whose end the main thread has not waited for.
    std::atomic<bool> unfinished_{false};
    runtime::Observable<float> audioLevel_{0.0f};

    // Queue state.
    bool takesCycles_ = false;
    std::unique_ptr<WAVBackupFile> backup_;
    // The cycle's frames, its storage kept from cycle to cycle.
    std::optional<platform::audio::PCMBuffer> cycleBuffer_;
    float previousLevel_ = 0;
    int meterUpdateCounter_ = 0;
    int pcmBufferCreationFailureCount_ = 0;
    bool hasReportedPCMBufferCreationFailure_ = false;
    AudioStreamResampler resampler_{AudioStreamResampler::Latency::perBuffer};
    // Seconds of capture converted and handed on in this recording: what the converter holds
    // back is their difference. The tail ends where the last cycle did.
    double convertedSeconds_ = 0;
    double handedOnSeconds_ = 0;
    double lastCapturedUntil_ = 0;
    AudioInputRateEstimator rateEstimator_{1.0, 0.12, 2};
};

template <typename Work>
void TapRecorderCore::runOnQueue(Work&& work)
{
    syncOnQueue(std::function<void()>(std::forward<Work>(work)));
}

} // namespace nuvlo::audio
