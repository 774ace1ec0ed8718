#include "Services/AudioProcessing/ProcessTap.h"

#include <algorithm>

#include "Platform/PlatformEnvironment.h"
#include "Services/AudioProcessing/AudioAppNameResolver.h"
#include "Services/AudioProcessing/AudioObjectProperties.h"
#include "Services/AudioProcessing/BundleIdentifierPieces.h"
#include "Services/AudioProcessing/TextError.h"
#include "Support/UUIDText.h"

namespace nuvlo::audio {

using namespace platform::audio;

ProcessTap::ProcessTap(AudioProcess process, bool muteWhenRunning)
    : process_(std::move(process))
    , muteWhenRunning_(muteWhenRunning)
{
}

ProcessTap::~ProcessTap() { invalidate(); }

void ProcessTap::activate()
{
    if (activated_)
        return;
    activated_ = true;
    errorMessage_.set(std::nullopt);
    if (!systemSupportsProcessTaps()) {
        errorMessage_.set("Process audio tapping requires macOS 14.2 or later");
        return;
    }
    try {
        prepare(process_.objectID);
    } catch (const std::exception& error) {
        errorMessage_.set(std::string(error.what()));
    }
}

void ProcessTap::prepare(AudioObjectID selectedObjectID)
{
    errorMessage_.set(std::nullopt);
    TapDescription description;
    description.processes = processObjectIDsForTap(selectedObjectID);
    description.uuid = newUUIDText();
    description.muteBehavior = muteWhenRunning_ ? TapMuteBehavior::mutedWhenTapped : TapMuteBehavior::unmuted;
    if (const auto status = device_.createTap(description); status != noErr) {
        errorMessage_.set("Process tap creation failed with error " + std::to_string(status));
        return;
    }
    const auto outputUID = TapAggregateDevice::deviceUID(TapAggregateDevice::defaultOutputDevice());
    const auto aggregate = TapAggregateDevice::description("Tap-" + std::to_string(process_.id), newUUIDText(),
                                                           outputUID, description.uuid);
    device_.readTapFormat();
    if (const auto status = device_.createDevice(aggregate); status != noErr)
        throw TextError("Failed to create aggregate device: " + std::to_string(status));
}

std::vector<AudioObjectID> ProcessTap::processObjectIDsForTap(AudioObjectID selected)
{
    const auto bundleID = readProcessBundleID(selected);
    if (!bundleID)
        return {selected};
    const auto family = parentBundleIDForProcessTap(*bundleID);
    std::vector<AudioObjectID> list;
    try {
        list = readProcessList(kAudioObjectSystemObject);
    } catch (const TextError&) {
        return {selected};
    }
    std::vector<AudioObjectID> result;
    for (auto object : list) {
        try {
            if (read<std::int64_t>(object, globalAddress(kAudioProcessPropertyIsRunningOutput), 0) != 1)
                continue;
            const auto other = read<std::string>(object, globalAddress(kAudioProcessPropertyBundleID), std::string());
            if (!other.empty() && parentBundleIDForProcessTap(other) == family)
                result.push_back(object);
        } catch (const TextError&) {
            continue;
        }
    }
    if (std::find(result.begin(), result.end(), selected) == result.end())
        result.push_back(selected);
    return result;
}

std::string ProcessTap::parentBundleIDForProcessTap(const std::string& bundleID)
{
    const auto pieces = bundleIdentifierPieces(bundleID);
    const auto helper = std::find_if(pieces.begin(), pieces.end(), containsHelper);
    if (helper != pieces.end() && helper != pieces.begin())
        return joinedPieces(std::vector<std::string>(pieces.begin(), helper));
    return AudioAppNameResolver::parentBundleID(bundleID);
}

void ProcessTap::run(const boost::asio::any_io_executor& queue, AudioDeviceIOBlock ioBlock,
                     InvalidationHandler invalidationHandler)
{
    // Runs on the recorder's queue: the error message belongs to the thread that activated the
    // tap, and a successful activation has already cleared it.
    invalidationHandler_ = std::move(invalidationHandler);
    device_.installAndStart(queue, std::move(ioBlock), "Failed to create device I/O proc: ",
                            "Failed to start audio device: ");
}

void ProcessTap::invalidate()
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
