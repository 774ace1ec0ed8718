#include "Platform/Headless/HeadlessProcessAudio.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <future>

#include <boost/asio/post.hpp>
#include <boost/json/value.hpp>

#include "Platform/Runtime/Runtime.h"

namespace nuvlo::platform::headless {

using namespace audio;

namespace {

template <typename T>
std::string bytesOf(const T& value)
{
    return std::string(reinterpret_cast<const char*>(&value), sizeof(T));
}

// Text properties come out of the service as a reference to a text object.
constexpr std::uint32_t textReferenceSize = 8;

std::optional<std::string> tapUUIDOf(const boost::json::object& description)
{
    const auto* taps = description.if_contains("taps");
    if (!taps || !taps->is_array() || taps->as_array().empty() || !taps->as_array()[0].is_object())
        return std::nullopt;
    const auto* uid = taps->as_array()[0].as_object().if_contains("uid");
    if (!uid || !uid->is_string())
        return std::nullopt;
    return std::string(uid->as_string());
}

std::uint64_t hostTime(runtime::TimePoint time)
{
    return std::uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count());
}

runtime::Duration framesDuration(std::uint64_t frames, double rate)
{
    return std::chrono::duration_cast<runtime::Duration>(std::chrono::duration<double>(double(frames) / rate));
}

// A cycle handed over at `now` was captured during the span of its frames before it.
struct CycleTimes {
    std::uint64_t sampleTime = 0;
    runtime::TimePoint captured{};
    runtime::TimePoint now{};
};

// One cycle for the procedure, over copies of the buffers it may read but not keep.
void callBlock(const AudioDeviceIOBlock& block, const RawAudioBufferList& buffers, const CycleTimes& times)
{
    std::vector<std::string> storage;
    for (const auto& buffer : buffers)
        storage.push_back(buffer.bytes);
    AudioBufferList input;
    for (std::size_t i = 0; i < buffers.size(); ++i)
        input.mBuffers.push_back(AudioBuffer{buffers[i].channels, std::uint32_t(storage[i].size()),
                                             buffers[i].hasData ? storage[i].data() : nullptr});
    AudioBufferList output;
    const AudioTimeStamp now{double(times.sampleTime), hostTime(times.now)};
    const AudioTimeStamp inputTime{double(times.sampleTime), hostTime(times.captured)};
    block(now, input, inputTime, output, now);
}

} // namespace

struct HeadlessProcessAudio::Object {
    enum class Kind { system, process, device, tap, aggregate } kind = Kind::system;
    ProcessSpec process{};
    std::string uid{};
    TapDescription tap{};
    AudioStreamBasicDescription format{};
    boost::json::object description{};
    struct Value {
        std::string bytes;
        bool isText = false;
    };
    std::map<FourCharCode, Value> values{};
};

struct HeadlessProcessAudio::Proc {
    AudioObjectID device = 0;
    boost::asio::any_io_executor queue;
    AudioDeviceIOBlock block;
};

struct HeadlessProcessAudio::Device {
    AudioDeviceIOProcID proc = 0;
    std::uint64_t generation = 0;
    runtime::TimePoint start{};
    std::uint64_t cycles = 0;
    std::uint64_t frames = 0;
};

HeadlessProcessAudio::HeadlessProcessAudio()
    : tapFormat_(AudioStreamBasicDescription::float32(48000, 2, true))
{
    objects_.emplace(kAudioObjectSystemObject, Object{});
}

HeadlessProcessAudio::~HeadlessProcessAudio() = default;

bool HeadlessProcessAudio::failing(Call call, AudioObjectID object, FourCharCode selector, OSStatus& status)
{
    for (const auto& failure : failures_) {
        if (failure.call == call && (!failure.object || *failure.object == object)
            && (!failure.selector || *failure.selector == selector)) {
            status = failure.status;
            return true;
        }
    }
    return false;
}

void HeadlessProcessAudio::record(Call call, AudioObjectID object, FourCharCode selector)
{
    calls_.push_back(CallRecord{call, object, selector});
}

OSStatus HeadlessProcessAudio::valueOf(AudioObjectID objectID, const AudioObjectPropertyAddress& address,
                                       std::span<const std::byte> qualifier, std::string& bytes, bool& isText)
{
    auto found = objects_.find(objectID);
    if (found == objects_.end())
        return kAudioHardwareBadObjectError;
    const Object& object = found->second;
    isText = false;
    if (auto value = object.values.find(address.mSelector); value != object.values.end()) {
        bytes = value->second.bytes;
        isText = value->second.isText;
        return noErr;
    }
    const auto selector = address.mSelector;
    auto flag = [&](bool on) {
        bytes = bytesOf(std::uint32_t(on ? 1 : 0));
        return noErr;
    };
    switch (object.kind) {
    case Object::Kind::system:
        if (selector == kAudioHardwarePropertyProcessObjectList) {
            bytes.assign(reinterpret_cast<const char*>(processOrder_.data()), processOrder_.size() * sizeof(AudioObjectID));
            return noErr;
        }
        if (selector == kAudioHardwarePropertyDefaultSystemOutputDevice || selector == kAudioHardwarePropertyDefaultOutputDevice) {
            bytes = bytesOf(defaultOutput_);
            return noErr;
        }
        if (selector == kAudioHardwarePropertyTranslatePIDToProcessObject) {
            if (qualifier.size() != sizeof(std::int32_t))
                return kAudioHardwareIllegalOperationError;
            std::int32_t pid = 0;
            std::memcpy(&pid, qualifier.data(), sizeof pid);
            AudioObjectID match = 0;
            for (auto id : processOrder_)
                if (objects_.at(id).process.pid == pid)
                    match = id;
            bytes = bytesOf(match);
            return noErr;
        }
        break;
    case Object::Kind::process:
        if (selector == kAudioProcessPropertyPID) {
            bytes = bytesOf(std::int32_t(object.process.pid));
            return noErr;
        }
        if (selector == kAudioProcessPropertyBundleID) {
            bytes = object.process.bundleID.value_or("");
            isText = true;
            return noErr;
        }
        if (selector == kAudioProcessPropertyIsRunning)
            return flag(object.process.isRunning);
        if (selector == kAudioProcessPropertyIsRunningOutput)
            return flag(object.process.isRunningOutput);
        if (selector == kAudioProcessPropertyIsRunningInput)
            return flag(object.process.isRunningInput);
        break;
    case Object::Kind::device:
        if (selector == kAudioDevicePropertyDeviceUID) {
            bytes = object.uid;
            isText = true;
            return noErr;
        }
        break;
    case Object::Kind::tap:
        if (selector == kAudioTapPropertyFormat) {
            bytes = bytesOf(object.format);
            return noErr;
        }
        break;
    case Object::Kind::aggregate:
        break;
    }
    return kAudioHardwareUnknownPropertyError;
}

PropertyDataSize HeadlessProcessAudio::propertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                                        std::span<const std::byte> qualifier)
{
    std::unique_lock lock(mutex_);
    waitWhileHeld(lock);
    record(Call::propertyDataSize, object, address.mSelector);
    OSStatus status = noErr;
    if (failing(Call::propertyDataSize, object, address.mSelector, status))
        return {status, 0};
    std::string bytes;
    bool isText = false;
    status = valueOf(object, address, qualifier, bytes, isText);
    if (status != noErr)
        return {status, 0};
    return {noErr, isText ? textReferenceSize : std::uint32_t(bytes.size())};
}

OSStatus HeadlessProcessAudio::propertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                            std::span<const std::byte> qualifier, std::uint32_t& ioSize, void* data)
{
    std::unique_lock lock(mutex_);
    waitWhileHeld(lock);
    record(Call::propertyData, object, address.mSelector);
    OSStatus status = noErr;
    if (failing(Call::propertyData, object, address.mSelector, status))
        return status;
    std::string bytes;
    bool isText = false;
    status = valueOf(object, address, qualifier, bytes, isText);
    if (status != noErr)
        return status;
    if (isText)
        return kAudioHardwareIllegalOperationError;
    ioSize = std::min<std::uint32_t>(ioSize, std::uint32_t(bytes.size()));
    std::memcpy(data, bytes.data(), ioSize);
    return noErr;
}

OSStatus HeadlessProcessAudio::propertyText(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                            std::span<const std::byte> qualifier, std::string& text)
{
    std::unique_lock lock(mutex_);
    waitWhileHeld(lock);
    record(Call::propertyText, object, address.mSelector);
    OSStatus status = noErr;
    if (failing(Call::propertyText, object, address.mSelector, status))
        return status;
    std::string bytes;
    bool isText = false;
    status = valueOf(object, address, qualifier, bytes, isText);
    if (status != noErr)
        return status;
    if (!isText)
        return kAudioHardwareIllegalOperationError;
    text = std::move(bytes);
    return noErr;
}

AudioObjectID HeadlessProcessAudio::newObject(Object object)
{
    const auto id = nextObject_++;
    objects_.emplace(id, std::move(object));
    return id;
}

CreatedObject HeadlessProcessAudio::createProcessTap(const TapDescription& description)
{
    std::lock_guard lock(mutex_);
    record(Call::createProcessTap, 0);
    tapDescriptions_.push_back(description);
    OSStatus status = noErr;
    if (failing(Call::createProcessTap, 0, 0, status))
        return {status, 0};
    Object tap;
    tap.kind = Object::Kind::tap;
    tap.uid = description.uuid;
    tap.tap = description;
    tap.format = tapFormat_;
    return {noErr, newObject(std::move(tap))};
}

OSStatus HeadlessProcessAudio::destroyProcessTap(AudioObjectID tap)
{
    std::lock_guard lock(mutex_);
    record(Call::destroyProcessTap, tap);
    OSStatus status = noErr;
    if (failing(Call::destroyProcessTap, tap, 0, status))
        return status;
    auto found = objects_.find(tap);
    if (found == objects_.end() || found->second.kind != Object::Kind::tap)
        return kAudioHardwareBadObjectError;
    objects_.erase(found);
    return noErr;
}

CreatedObject HeadlessProcessAudio::createAggregateDevice(const boost::json::object& description)
{
    std::lock_guard lock(mutex_);
    record(Call::createAggregateDevice, 0);
    aggregateDescriptions_.push_back(description);
    OSStatus status = noErr;
    if (failing(Call::createAggregateDevice, 0, 0, status))
        return {status, 0};
    Object device;
    device.kind = Object::Kind::aggregate;
    device.description = description;
    return {noErr, newObject(std::move(device))};
}

OSStatus HeadlessProcessAudio::destroyAggregateDevice(AudioObjectID device)
{
    std::lock_guard lock(mutex_);
    record(Call::destroyAggregateDevice, device);
    OSStatus status = noErr;
    if (failing(Call::destroyAggregateDevice, device, 0, status))
        return status;
    auto found = objects_.find(device);
    if (found == objects_.end() || found->second.kind != Object::Kind::aggregate)
        return kAudioHardwareBadDeviceError;
    stopLocked(device);
    std::erase_if(procs_, [device](const auto& entry) { return entry.second->device == device; });
    objects_.erase(found);
    return noErr;
}

CreatedIOProc HeadlessProcessAudio::createIOProcWithBlock(AudioObjectID device, boost::asio::any_io_executor queue,
                                                          AudioDeviceIOBlock block)
{
    std::lock_guard lock(mutex_);
    record(Call::createIOProc, device);
    OSStatus status = noErr;
    if (failing(Call::createIOProc, device, 0, status))
        return {status, std::nullopt};
    auto found = objects_.find(device);
    if (found == objects_.end() || found->second.kind != Object::Kind::aggregate)
        return {kAudioHardwareBadDeviceError, std::nullopt};
    const auto id = nextProc_++;
    procs_.emplace(id, std::make_shared<Proc>(Proc{device, std::move(queue), std::move(block)}));
    return {noErr, id};
}

OSStatus HeadlessProcessAudio::destroyIOProc(AudioObjectID device, AudioDeviceIOProcID procID)
{
    std::lock_guard lock(mutex_);
    record(Call::destroyIOProc, device);
    OSStatus status = noErr;
    if (failing(Call::destroyIOProc, device, 0, status))
        return status;
    auto found = procs_.find(procID);
    if (found == procs_.end() || found->second->device != device)
        return kAudioHardwareIllegalOperationError;
    if (auto running = running_.find(device); running != running_.end() && running->second->proc == procID)
        stopLocked(device);
    procs_.erase(found);
    return noErr;
}

OSStatus HeadlessProcessAudio::startDevice(AudioObjectID device, std::optional<AudioDeviceIOProcID> procID)
{
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(mutex_);
        record(Call::startDevice, device);
        OSStatus status = noErr;
        if (failing(Call::startDevice, device, 0, status))
            return status;
        auto found = objects_.find(device);
        if (found == objects_.end() || found->second.kind != Object::Kind::aggregate)
            return kAudioHardwareBadDeviceError;
        if (!procID)
            return noErr;
        auto proc = procs_.find(*procID);
        if (proc == procs_.end() || proc->second->device != device)
            return kAudioHardwareIllegalOperationError;
        if (running_.count(device))
            return noErr;
        auto state = std::make_shared<Device>();
        state->proc = *procID;
        state->generation = generation = nextGeneration_++;
        state->start = runtime::Runtime::current().clock().now();
        running_.emplace(device, state);
    }
    scheduleNextCycle(device, generation);
    return noErr;
}

OSStatus HeadlessProcessAudio::stopDevice(AudioObjectID device, std::optional<AudioDeviceIOProcID>)
{
    std::lock_guard lock(mutex_);
    record(Call::stopDevice, device);
    OSStatus status = noErr;
    if (failing(Call::stopDevice, device, 0, status))
        return status;
    if (!objects_.count(device))
        return kAudioHardwareBadDeviceError;
    stopLocked(device);
    return noErr;
}

void HeadlessProcessAudio::stopLocked(AudioObjectID device) { running_.erase(device); }

void HeadlessProcessAudio::scheduleNextCycle(AudioObjectID device, std::uint64_t generation)
{
    runtime::TimePoint deadline;
    {
        std::lock_guard lock(mutex_);
        auto running = running_.find(device);
        if (running == running_.end() || running->second->generation != generation)
            return;
        const auto& state = *running->second;
        deadline = state.start + framesDuration((state.cycles + 1) * framesPerCycle_, cycleRateLocked(device));
    }
    auto& runtime = runtime::Runtime::current();
    runtime.clock().asyncWaitUntil(
        deadline, runtime.mainExecutor(),
        [weak = weak_from_this(), device, generation](boost::system::error_code error) {
            if (auto self = weak.lock(); self && !error)
                self->runTimedCycle(device, generation);
        });
}

double HeadlessProcessAudio::cycleRateLocked(AudioObjectID device) const
{
    if (const double rate = framesPerSecond_.value_or(0); rate > 0)
        return rate;
    double rate = tapFormat_.mSampleRate;
    if (auto uuid = tapUUIDOf(objects_.at(device).description))
        for (const auto& [id, object] : objects_)
            if (object.kind == Object::Kind::tap && object.uid == *uuid)
                rate = object.format.mSampleRate;
    return rate;
}

void HeadlessProcessAudio::runTimedCycle(AudioObjectID device, std::uint64_t generation)
{
    RawAudioBufferList buffers;
    CycleTimes times;
    {
        std::lock_guard lock(mutex_);
        auto running = running_.find(device);
        if (running == running_.end() || running->second->generation != generation)
            return;
        const auto& state = *running->second;
        const double rate = cycleRateLocked(device);
        times = {state.frames, state.start + framesDuration(state.frames, rate),
                 state.start + framesDuration(state.frames + framesPerCycle_, rate)};
        if (!queuedCycles_.empty()) {
            buffers = std::move(queuedCycles_.front());
            queuedCycles_.erase(queuedCycles_.begin());
        } else {
            buffers = mixedCycle(device, framesPerCycle_);
        }
    }
    // Like a device thread, the cycle is handed over and completes before time moves on.
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::shared_ptr<Proc> proc;
    {
        std::lock_guard lock(mutex_);
        auto running = running_.find(device);
        if (running == running_.end())
            return;
        proc = procs_.at(running->second->proc);
    }
    boost::asio::post(proc->queue, [weak = weak_from_this(), proc, device, generation, buffers = std::move(buffers), times, done] {
        if (auto self = weak.lock()) {
            bool live = false;
            {
                std::lock_guard lock(self->mutex_);
                auto running = self->running_.find(device);
                live = running != self->running_.end() && running->second->generation == generation;
            }
            if (live)
                callBlock(proc->block, buffers, times);
        }
        done->set_value();
    });
    if (finished.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
        return;
    {
        std::lock_guard lock(mutex_);
        auto running = running_.find(device);
        if (running == running_.end() || running->second->generation != generation)
            return;
        running->second->cycles += 1;
        running->second->frames += framesPerCycle_;
    }
    scheduleNextCycle(device, generation);
}

RawAudioBufferList HeadlessProcessAudio::mixedCycle(AudioObjectID device, std::uint32_t frames)
{
    const Object* tap = nullptr;
    if (auto uuid = tapUUIDOf(objects_.at(device).description))
        for (const auto& [id, object] : objects_)
            if (object.kind == Object::Kind::tap && object.uid == *uuid)
                tap = &object;
    const auto format = tap ? tap->format : tapFormat_;
    const std::uint32_t channels = std::max<std::uint32_t>(format.mChannelsPerFrame, 1);
    std::vector<std::vector<float>> mix(channels, std::vector<float>(frames, 0.0f));
    const std::uint64_t first = running_.at(device)->frames;
    if (tap) {
        const auto& listed = tap->tap.processes;
        for (const auto& [process, signal] : signals_) {
            if (!objects_.count(process))
                continue;
            const bool isListed = std::find(listed.begin(), listed.end(), process) != listed.end();
            if (isListed == tap->tap.exclusive)
                continue;
            for (std::uint32_t c = 0; c < channels; ++c)
                for (std::uint32_t f = 0; f < frames; ++f)
                    mix[c][f] += signal(first + f, c);
        }
    }
    const bool interleaved = !(format.mFormatFlags & kAudioFormatFlagIsNonInterleaved);
    RawAudioBufferList buffers;
    if (interleaved) {
        std::string bytes(std::size_t(frames) * channels * sizeof(float), '\0');
        auto* samples = reinterpret_cast<float*>(bytes.data());
        for (std::uint32_t f = 0; f < frames; ++f)
            for (std::uint32_t c = 0; c < channels; ++c)
                samples[f * channels + c] = mix[c][f];
        buffers.push_back(RawAudioBuffer{channels, std::move(bytes)});
    } else {
        for (std::uint32_t c = 0; c < channels; ++c)
            buffers.push_back(RawAudioBuffer{1, std::string(reinterpret_cast<const char*>(mix[c].data()),
                                                            mix[c].size() * sizeof(float))});
    }
    return buffers;
}

bool HeadlessProcessAudio::deliverCycle(AudioObjectID device, RawAudioBufferList buffers)
{
    std::shared_ptr<Proc> proc;
    CycleTimes times;
    {
        std::lock_guard lock(mutex_);
        auto running = running_.find(device);
        if (running == running_.end())
            return false;
        proc = procs_.at(running->second->proc);
        const auto channels = buffers.empty() ? 1u : std::max(buffers[0].channels, 1u);
        const std::uint64_t frames = buffers.empty() ? 0 : buffers[0].bytes.size() / (sizeof(float) * channels);
        times.now = runtime::Runtime::current().clock().now();
        times.captured = times.now - framesDuration(frames, cycleRateLocked(device));
    }
    // Handed over, the cycle runs on the queue even when the device stops first.
    boost::asio::post(proc->queue, [proc, buffers = std::move(buffers), times] { callBlock(proc->block, buffers, times); });
    return true;
}

bool HeadlessProcessAudio::whenCyclesHandled(AudioObjectID device, std::function<void()> handler)
{
    std::shared_ptr<Proc> proc;
    {
        std::lock_guard lock(mutex_);
        auto running = running_.find(device);
        if (running == running_.end())
            return false;
        proc = procs_.at(running->second->proc);
    }
    boost::asio::post(proc->queue, std::move(handler));
    return true;
}

std::vector<AudioObjectID> HeadlessProcessAudio::runningDevices() const
{
    std::lock_guard lock(mutex_);
    std::vector<AudioObjectID> devices;
    for (const auto& entry : running_)
        devices.push_back(entry.first);
    return devices;
}

AudioObjectID HeadlessProcessAudio::addProcess(ProcessSpec process)
{
    std::lock_guard lock(mutex_);
    Object object;
    object.kind = Object::Kind::process;
    object.process = std::move(process);
    const auto id = newObject(std::move(object));
    processOrder_.push_back(id);
    return id;
}

void HeadlessProcessAudio::updateProcess(AudioObjectID object, ProcessSpec process)
{
    std::lock_guard lock(mutex_);
    objects_.at(object).process = std::move(process);
}

AudioObjectID HeadlessProcessAudio::setDefaultOutputDevice(std::string uid)
{
    std::lock_guard lock(mutex_);
    Object device;
    device.kind = Object::Kind::device;
    device.uid = std::move(uid);
    defaultOutput_ = newObject(std::move(device));
    return defaultOutput_;
}

void HeadlessProcessAudio::removeObject(AudioObjectID object)
{
    std::lock_guard lock(mutex_);
    stopLocked(object);
    objects_.erase(object);
    std::erase(processOrder_, object);
    if (defaultOutput_ == object)
        defaultOutput_ = 0;
}

void HeadlessProcessAudio::setProperty(AudioObjectID object, FourCharCode selector, std::string bytes)
{
    std::lock_guard lock(mutex_);
    objects_.at(object).values[selector] = Object::Value{std::move(bytes), false};
}

void HeadlessProcessAudio::setTextProperty(AudioObjectID object, FourCharCode selector, std::string text)
{
    std::lock_guard lock(mutex_);
    objects_.at(object).values[selector] = Object::Value{std::move(text), true};
}

void HeadlessProcessAudio::setTapFormat(AudioStreamBasicDescription format)
{
    std::lock_guard lock(mutex_);
    tapFormat_ = format;
}

void HeadlessProcessAudio::failCalls(Call call, OSStatus status, std::optional<AudioObjectID> object,
                                     std::optional<FourCharCode> selector)
{
    std::lock_guard lock(mutex_);
    failures_.push_back(Failure{call, status, object, selector});
}

void HeadlessProcessAudio::clearFailures()
{
    std::lock_guard lock(mutex_);
    failures_.clear();
}

void HeadlessProcessAudio::holdPropertyReads()
{
    std::lock_guard lock(mutex_);
    holdingReads_ = true;
}

void HeadlessProcessAudio::releasePropertyReads()
{
    {
        std::lock_guard lock(mutex_);
        holdingReads_ = false;
    }
    readsReleased_.notify_all();
}

int HeadlessProcessAudio::heldReads() const
{
    std::lock_guard lock(mutex_);
    return heldReads_;
}

void HeadlessProcessAudio::waitWhileHeld(std::unique_lock<std::mutex>& lock)
{
    if (!holdingReads_)
        return;
    ++heldReads_;
    readsReleased_.wait(lock, [this] { return !holdingReads_; });
    --heldReads_;
}

std::vector<HeadlessProcessAudio::CallRecord> HeadlessProcessAudio::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

void HeadlessProcessAudio::clearCalls()
{
    std::lock_guard lock(mutex_);
    calls_.clear();
}

std::vector<TapDescription> HeadlessProcessAudio::tapDescriptions() const
{
    std::lock_guard lock(mutex_);
    return tapDescriptions_;
}

std::vector<boost::json::object> HeadlessProcessAudio::aggregateDescriptions() const
{
    std::lock_guard lock(mutex_);
    return aggregateDescriptions_;
}

bool HeadlessProcessAudio::objectExists(AudioObjectID object) const
{
    std::lock_guard lock(mutex_);
    return objects_.count(object) > 0;
}

std::vector<AudioObjectID> HeadlessProcessAudio::liveObjects() const
{
    std::lock_guard lock(mutex_);
    std::vector<AudioObjectID> ids;
    for (const auto& [id, object] : objects_)
        ids.push_back(id);
    return ids;
}

bool HeadlessProcessAudio::isRunning(AudioObjectID device) const
{
    std::lock_guard lock(mutex_);
    return running_.count(device) > 0;
}

void HeadlessProcessAudio::setCycleTiming(std::uint32_t framesPerCycle, std::optional<double> framesPerSecond)
{
    std::lock_guard lock(mutex_);
    framesPerCycle_ = std::max<std::uint32_t>(framesPerCycle, 1);
    framesPerSecond_ = framesPerSecond;
}

void HeadlessProcessAudio::setProcessSignal(AudioObjectID process, Signal signal)
{
    std::lock_guard lock(mutex_);
    signals_[process] = std::move(signal);
}

void HeadlessProcessAudio::queueRawCycles(std::vector<RawAudioBufferList> cycles)
{
    std::lock_guard lock(mutex_);
    for (auto& cycle : cycles)
        queuedCycles_.push_back(std::move(cycle));
}

} // namespace nuvlo::platform::headless
