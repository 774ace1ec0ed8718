// The mechanics both taps share: the tap object, the private aggregate device around it, the IO
// procedure on the recorder's strand, and their teardown.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <boost/asio/any_io_executor.hpp>
#include <boost/json/object.hpp>

#include "Platform/Audio/AudioStreamBasicDescription.h"
#include "Platform/Audio/ProcessAudio.h"

namespace nuvlo::audio {

using platform::audio::AudioDeviceIOBlock;
using platform::audio::AudioStreamBasicDescription;

// Process taps need macOS 14.2 or later.
bool systemSupportsProcessTaps();

struct TapAggregateDevice {
    // The port the tap was made on: the teardown needs nothing else, so it also runs once the
    // process's environment is gone.
    std::shared_ptr<platform::audio::ProcessAudio> port;
    platform::audio::AudioObjectID processTapID = 0;
    platform::audio::AudioObjectID aggregateDeviceID = 0;
    std::optional<platform::audio::AudioDeviceIOProcID> deviceProcID;
    std::optional<AudioStreamBasicDescription> tapStreamDescription;

    // The eight entries, in order, of a private aggregate device around one tap.
    static boost::json::object description(const std::string& name, const std::string& uid,
                                           const std::string& outputUID, const std::string& tapUUID);
    // The default system output device and its UID; throw the reader's TextError.
    static platform::audio::AudioObjectID defaultOutputDevice();
    static std::string deviceUID(platform::audio::AudioObjectID device);
    // Creates the tap on the environment's port, keeping both; the status of the creation.
    platform::audio::OSStatus createTap(const platform::audio::TapDescription& description);
    // Creates the aggregate device on the tap's port; 0 in `aggregateDeviceID` on a failure.
    platform::audio::OSStatus createDevice(const boost::json::object& description);
    // Reads the tap's stream format into `tapStreamDescription`; throws the reader's TextError.
    void readTapFormat();

    // Installs the IO procedure and starts the device; throws TextError with the prefixes and
    // the status (a missing device's, without a port call, when there is none). An installed
    // procedure stays for `teardown()`.
    void installAndStart(const boost::asio::any_io_executor& queue, AudioDeviceIOBlock block,
                         const std::string& procFailure, const std::string& startFailure);
    // Stops and destroys the device and its procedure, then the tap; nothing without a port.
    void teardown();
    void destroyTap();
};

} // namespace nuvlo::audio
