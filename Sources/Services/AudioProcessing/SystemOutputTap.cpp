#include "Services/AudioProcessing/SystemOutputTap.h"

#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Services/AudioProcessing/AudioObjectProperties.h"
#include "Services/AudioProcessing/TextError.h"
#include "Support/UUIDText.h"

namespace nuvlo::audio {

using namespace platform::audio;

namespace {

constexpr const char* tapName = "Nuvlo System Audio";

} // namespace

SystemOutputTap::~SystemOutputTap() { invalidate(); }

void SystemOutputTap::activate()
{
    if (activated_)
        return;
    activated_ = true;
    errorMessage_.reset();
    if (!systemSupportsProcessTaps()) {
        errorMessage_ = "Global system output capture requires macOS 14.2 or later";
        return;
    }
    try {
        prepare();
    } catch (const std::exception& error) {
        errorMessage_ = error.what();
    }
}

void SystemOutputTap::prepare()
{
    TapDescription description;
    description.exclusive = true;
    try {
        const auto ownPID = std::int32_t(platform::environment().processInfo->processIdentifier());
        description.processes = {translatePIDToProcessObjectID(kAudioObjectSystemObject, ownPID)};
    } catch (const TextError&) {
        // Without its own process object the tap hears every process.
    }
    description.uuid = newUUIDText();
    description.name = tapName;
    description.muteBehavior = TapMuteBehavior::unmuted;
    if (const auto status = device_.createTap(description); status != noErr)
        throw TextError("Global system output tap creation failed with error " + std::to_string(status));
    const auto outputUID = TapAggregateDevice::deviceUID(TapAggregateDevice::defaultOutputDevice());
    const auto uid = newUUIDText();
    device_.readTapFormat();
    const auto aggregate = TapAggregateDevice::description(tapName, uid, outputUID, description.uuid);
    if (const auto status = device_.createDevice(aggregate); status != noErr) {
        device_.destroyTap();
        throw TextError("Failed to create global system output aggregate device: " + std::to_string(status));
    }
}

void SystemOutputTap::run(const boost::asio::any_io_executor& queue, AudioDeviceIOBlock ioBlock,
                          InvalidationHandler invalidationHandler)
{
    if (!activated_)
        throw TextError("Global system output tap is not active");
    if (invalidationHandler_)
        throw TextError("Global system output tap is already running");
    invalidationHandler_ = std::move(invalidationHandler);
    device_.installAndStart(queue, std::move(ioBlock), "Failed to create global system output I/O proc: ",
                            "Failed to start global system output aggregate device: ");
}

void SystemOutputTap::invalidate()
{
    if (!activated_)
        return;
    if (auto handler = std::move(invalidationHandler_)) {
        invalidationHandler_ = nullptr;
        handler(*this);
    }
    device_.teardown();
    activated_ = false;
}

} // namespace nuvlo::audio
