// Other applications' audio in memory. Tests play the system: processes appear and go with their
// bundle ids and running flags, calls fail with chosen statuses, every call and description is
// recorded, and a started aggregate device delivers IO cycles on its procedure's strand, either
// raw buffer lists the test queues or the scripted signals of the processes its tap hears, at a
// chosen frame rate in virtual time, each with the time it was captured.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <condition_variable>

#include <boost/asio/cancellation_signal.hpp>

#include "Platform/Audio/AudioStreamBasicDescription.h"
#include "Platform/Audio/ProcessAudio.h"

namespace nuvlo::platform::headless {

// One buffer of a raw cycle: its channel count and bytes, or a byte size with no data.
struct RawAudioBuffer {
    std::uint32_t channels = 1;
    std::string bytes{};
    bool hasData = true;
};
using RawAudioBufferList = std::vector<RawAudioBuffer>;

class HeadlessProcessAudio final : public audio::ProcessAudio,
                                   public std::enable_shared_from_this<HeadlessProcessAudio> {
public:
    enum class Call {
        propertyDataSize,
        propertyData,
        propertyText,
        createProcessTap,
        destroyProcessTap,
        createAggregateDevice,
        destroyAggregateDevice,
        createIOProc,
        destroyIOProc,
        startDevice,
        stopDevice,
    };
    struct CallRecord {
        Call call;
        audio::AudioObjectID object = 0;
        audio::FourCharCode selector = 0; // 0 for calls that name no property
        bool operator==(const CallRecord&) const = default;
    };
    struct ProcessSpec {
        int pid = 0;
        std::optional<std::string> bundleID{};
        bool isRunning = false;
        bool isRunningOutput = false;
        bool isRunningInput = false;
    };
    // One sample of a process's sound: frame number since its device started, channel.
    using Signal = std::function<float(std::uint64_t frame, std::uint32_t channel)>;

    HeadlessProcessAudio();
    ~HeadlessProcessAudio() override;

    audio::PropertyDataSize propertyDataSize(audio::AudioObjectID object, const audio::AudioObjectPropertyAddress& address,
                                             std::span<const std::byte> qualifier) override;
    audio::OSStatus propertyData(audio::AudioObjectID object, const audio::AudioObjectPropertyAddress& address,
                                 std::span<const std::byte> qualifier, std::uint32_t& ioSize, void* data) override;
    audio::OSStatus propertyText(audio::AudioObjectID object, const audio::AudioObjectPropertyAddress& address,
                                 std::span<const std::byte> qualifier, std::string& text) override;
    audio::CreatedObject createProcessTap(const audio::TapDescription& description) override;
    audio::OSStatus destroyProcessTap(audio::AudioObjectID tap) override;
    audio::CreatedObject createAggregateDevice(const boost::json::object& description) override;
    audio::OSStatus destroyAggregateDevice(audio::AudioObjectID device) override;
    audio::CreatedIOProc createIOProcWithBlock(audio::AudioObjectID device, boost::asio::any_io_executor queue,
                                               audio::AudioDeviceIOBlock block) override;
    audio::OSStatus destroyIOProc(audio::AudioObjectID device, audio::AudioDeviceIOProcID procID) override;
    audio::OSStatus startDevice(audio::AudioObjectID device, std::optional<audio::AudioDeviceIOProcID> procID) override;
    audio::OSStatus stopDevice(audio::AudioObjectID device, std::optional<audio::AudioDeviceIOProcID> procID) override;

    // The system: processes appear and go, the default output device changes or disappears.
    audio::AudioObjectID addProcess(ProcessSpec process);
    void updateProcess(audio::AudioObjectID object, ProcessSpec process);
    audio::AudioObjectID setDefaultOutputDevice(std::string uid);
    // Any object goes; a running device on it delivers no further cycle.
    void removeObject(audio::AudioObjectID object);
    // A property value of an object, in place of what the table would answer.
    void setProperty(audio::AudioObjectID object, audio::FourCharCode selector, std::string bytes);
    void setTextProperty(audio::AudioObjectID object, audio::FourCharCode selector, std::string text);
    // The format of taps created from now on (48 kHz stereo interleaved float by default).
    void setTapFormat(audio::AudioStreamBasicDescription format);

    // Calls of that kind (on that object, for that property when given) answer `status`.
    void failCalls(Call call, audio::OSStatus status, std::optional<audio::AudioObjectID> object = std::nullopt,
                   std::optional<audio::FourCharCode> selector = std::nullopt);
    void clearFailures();
    // Property reads wait until released, as a slow system would make them; `heldReads` counts the
    // readers waiting now.
    void holdPropertyReads();
    void releasePropertyReads();
    int heldReads() const;
    std::vector<CallRecord> calls() const;
    void clearCalls();
    std::vector<audio::TapDescription> tapDescriptions() const;
    std::vector<boost::json::object> aggregateDescriptions() const;
    bool objectExists(audio::AudioObjectID object) const;
    std::vector<audio::AudioObjectID> liveObjects() const;
    bool isRunning(audio::AudioObjectID device) const;

    // Cycles of a started device come every `framesPerCycle` frames at `framesPerSecond` of virtual
    // time (by default 480 frames at the tap's rate). Each carries the queued raw lists first, then
    // the mix of the signals its tap hears.
    void setCycleTiming(std::uint32_t framesPerCycle, std::optional<double> framesPerSecond = std::nullopt);
    void setProcessSignal(audio::AudioObjectID process, Signal signal);
    void queueRawCycles(std::vector<RawAudioBufferList> cycles);
    // Hands one cycle to the device's running procedure's queue now, from any thread, without
    // waiting for it, as the device's thread does; it runs there even when the device stops
    // before. Its frames were captured up to now, at the rate of the cycle timing. False when no
    // procedure of the device runs.
    bool deliverCycle(audio::AudioObjectID device, RawAudioBufferList buffers);
    // Runs `handler` on the device's procedure queue once the cycles handed to it before are
    // handled; false when no procedure of the device runs.
    bool whenCyclesHandled(audio::AudioObjectID device, std::function<void()> handler);
    // The started devices, in id order.
    std::vector<audio::AudioObjectID> runningDevices() const;

private:
    struct Object;
    struct Proc;
    struct Device;

    bool failing(Call call, audio::AudioObjectID object, audio::FourCharCode selector, audio::OSStatus& status);
    void record(Call call, audio::AudioObjectID object, audio::FourCharCode selector = 0);
    // The value of a property as bytes, or the status that refuses it. Called with the lock held.
    audio::OSStatus valueOf(audio::AudioObjectID object, const audio::AudioObjectPropertyAddress& address,
                            std::span<const std::byte> qualifier, std::string& bytes, bool& isText);
    audio::AudioObjectID newObject(Object object);
    // Frames a second of the device's cycles: the chosen timing, or else its tap's rate.
    double cycleRateLocked(audio::AudioObjectID device) const;
    void scheduleNextCycle(audio::AudioObjectID device, std::uint64_t generation);
    void runTimedCycle(audio::AudioObjectID device, std::uint64_t generation);
    RawAudioBufferList mixedCycle(audio::AudioObjectID device, std::uint32_t frames);
    void stopLocked(audio::AudioObjectID device);
    void waitWhileHeld(std::unique_lock<std::mutex>& lock);

    mutable std::mutex mutex_;
    std::condition_variable readsReleased_;
    bool holdingReads_ = false;
    int heldReads_ = 0;
    std::map<audio::AudioObjectID, Object> objects_;
    std::vector<audio::AudioObjectID> processOrder_;
    audio::AudioObjectID nextObject_ = 100;
    audio::AudioObjectID defaultOutput_ = 0;
    audio::AudioStreamBasicDescription tapFormat_;
    struct Failure {
        Call call;
        audio::OSStatus status;
        std::optional<audio::AudioObjectID> object;
        std::optional<audio::FourCharCode> selector;
    };
    std::vector<Failure> failures_;
    std::vector<CallRecord> calls_;
    std::vector<audio::TapDescription> tapDescriptions_;
    std::vector<boost::json::object> aggregateDescriptions_;
    std::map<audio::AudioDeviceIOProcID, std::shared_ptr<Proc>> procs_;
    audio::AudioDeviceIOProcID nextProc_ = 1;
    std::map<audio::AudioObjectID, std::shared_ptr<Device>> running_;
    std::uint64_t nextGeneration_ = 1;
    std::uint32_t framesPerCycle_ = 480;
    std::optional<double> framesPerSecond_;
    std::map<audio::AudioObjectID, Signal> signals_;
    std::vector<RawAudioBufferList> queuedCycles_;
};

} // namespace nuvlo::platform::headless
