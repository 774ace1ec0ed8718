// The per-cycle work both tap recorders share, on the recorder's own strand: the WAV backup in
// the tap's format, a smoothed level published on the main thread, and 16 kHz mono float blocks
// for the consumer after the rate estimate and the resampler: one block per cycle, and the
// converter's tail when the recording ends, so the consumer gets every sample of it. The main
// thread never waits for the strand to begin or end a recording: the pool may be busy.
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

    // Set by the owner before a recording starts.
    std::function<void(const std::string&)> onAudioDataAvailable;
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
    // Ends the recording after the cycles already handed to the queue; returns at once. Then, on
    // the queue, the backup is closed, the converter's tail delivered, and `finished` runs.
    void finish(std::function<void()> finished = {});

    // Runs `work` on the queue and waits for it; at once when already on the queue.
    template <typename Work>
    void runOnQueue(Work&& work);

private:
    void handleCycle(const platform::audio::AudioFormat& format, const platform::audio::AudioBufferList& input);
    void handleUnreadableCycle();
    void meter(const platform::audio::PCMBuffer& buffer);
    void deliver(const platform::audio::PCMBuffer& buffer);
    void handOn(const std::string& block);
    void publishLevel(float level);
    void syncOnQueue(std::function<void()> work);

    std::string queueLabel_;
    Behaviour behaviour_;
    Queue queue_;
    std::atomic<bool> isRecording_{false};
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
    AudioInputRateEstimator rateEstimator_{1.0, 0.12, 2};
};

template <typename Work>
void TapRecorderCore::runOnQueue(Work&& work)
{
    syncOnQueue(std::function<void()>(std::forward<Work>(work)));
}

} // namespace nuvlo::audio
