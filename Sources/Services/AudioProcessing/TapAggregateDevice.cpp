#include "Services/AudioProcessing/TapAggregateDevice.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/json/array.hpp>

#include "Platform/PlatformEnvironment.h"
#include "Platform/ProcessInfo.h"
#include "Services/AudioProcessing/AudioObjectProperties.h"
#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::audio {

using namespace platform::audio;

bool systemSupportsProcessTaps()
{
    return platform::environment().processInfo->operatingSystemVersion() >= platform::OperatingSystemVersion{14, 2, 0};
}

boost::json::object TapAggregateDevice::description(const std::string& name, const std::string& uid,
                                                    const std::string& outputUID, const std::string& tapUUID)
{
    boost::json::object description;
    description["name"] = name;
    description["uid"] = uid;
    description["master"] = outputUID;
    description["private"] = true;
    description["stacked"] = false;
    description["tapautostart"] = true;
    description["subdevices"] = boost::json::array{boost::json::object{{"uid", outputUID}}};
    boost::json::object tap;
    tap["drift"] = true;
    tap["uid"] = tapUUID;
    description["taps"] = boost::json::array{tap};
    return description;
}

AudioObjectID TapAggregateDevice::defaultOutputDevice()
{
    return read<AudioObjectID>(kAudioObjectSystemObject, globalAddress(kAudioHardwarePropertyDefaultSystemOutputDevice),
                               kAudioObjectUnknown);
}

std::string TapAggregateDevice::deviceUID(AudioObjectID device)
{
    return read<std::string>(device, globalAddress(kAudioDevicePropertyDeviceUID), std::string());
}

OSStatus TapAggregateDevice::createTap(const TapDescription& description)
{
    port = platform::environment().processAudio;
    const auto tap = port->createProcessTap(description);
    if (tap.status == noErr)
        processTapID = tap.object;
    return tap.status;
}

OSStatus TapAggregateDevice::createDevice(const boost::json::object& description)
{
    const auto created = port->createAggregateDevice(description);
    aggregateDeviceID = created.status == noErr ? created.object : 0;
    return created.status;
}

void TapAggregateDevice::readTapFormat()
{
    tapStreamDescription = read<AudioStreamBasicDescription>(processTapID, globalAddress(kAudioTapPropertyFormat),
                                                            AudioStreamBasicDescription{});
}

void TapAggregateDevice::installAndStart(const boost::asio::any_io_executor& queue, AudioDeviceIOBlock block,
                                         const std::string& procFailure, const std::string& startFailure)
{
    // Without a device (the activation never made one, or made no port) there is nothing to
    // install on: the answer is the system's for device 0, and no port is asked.
    if (aggregateDeviceID == 0 || !port)
        throw TextError(procFailure + std::to_string(kAudioHardwareBadDeviceError));
    auto created = port->createIOProcWithBlock(aggregateDeviceID, queue, std::move(block));
    if (created.status != noErr)
        throw TextError(procFailure + std::to_string(created.status));
    deviceProcID = created.procID;
    const auto status = port->startDevice(aggregateDeviceID, deviceProcID);
    if (status != noErr)
        throw TextError(startFailure + std::to_string(status));
}

void TapAggregateDevice::teardown()
{
    if (!port)
        return;
    if (aggregateDeviceID != 0) {
        port->stopDevice(aggregateDeviceID, deviceProcID);
        if (deviceProcID) {
            port->destroyIOProc(aggregateDeviceID, *deviceProcID);
            deviceProcID.reset();
        }
        port->destroyAggregateDevice(aggregateDeviceID);
        aggregateDeviceID = 0;
    }
    destroyTap();
}

void TapAggregateDevice::destroyTap()
{
    if (processTapID == 0 || !port)
        return;
    port->destroyProcessTap(processTapID);
    processTapID = 0;
}

} // namespace nuvlo::audio
