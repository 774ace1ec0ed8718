// Other applications' audio: process objects and their properties, process taps, private
// aggregate devices around them, and IO procedures that deliver each cycle on a given strand.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/any_io_executor.hpp>
#include <boost/json/object.hpp>

#include "Platform/Audio/AudioBufferList.h"
#include "Platform/Audio/AudioObjects.h"

namespace nuvlo::platform::audio {

enum class TapMuteBehavior : std::int32_t { unmuted = 0, muted = 1, mutedWhenTapped = 2 };

// What a process tap hears: a stereo mix-down of the listed processes, or of every process but
// the listed ones when `exclusive`.
struct TapDescription {
    std::vector<AudioObjectID> processes;
    bool exclusive = false;
    std::string uuid;
    std::optional<std::string> name;
    TapMuteBehavior muteBehavior = TapMuteBehavior::unmuted;
    bool operator==(const TapDescription&) const = default;
};

struct CreatedObject {
    OSStatus status = noErr;
    AudioObjectID object = kAudioObjectUnknown;
};

using AudioDeviceIOProcID = std::uint64_t;

struct CreatedIOProc {
    OSStatus status = noErr;
    std::optional<AudioDeviceIOProcID> procID;
};

// One IO cycle: now, the input buffers, their time, the output buffers, their time.
using AudioDeviceIOBlock = std::function<void(const AudioTimeStamp&, const AudioBufferList&, const AudioTimeStamp&,
                                              AudioBufferList&, const AudioTimeStamp&)>;

class ProcessAudio : public AudioObjectProperties {
public:
    virtual CreatedObject createProcessTap(const TapDescription& description) = 0;
    virtual OSStatus destroyProcessTap(AudioObjectID tap) = 0;

    // The description is the dictionary the audio service takes, its entries in order.
    virtual CreatedObject createAggregateDevice(const boost::json::object& description) = 0;
    virtual OSStatus destroyAggregateDevice(AudioObjectID device) = 0;

    // The block runs on `queue` (a strand), one call per cycle, never two at once.
    virtual CreatedIOProc createIOProcWithBlock(AudioObjectID device, boost::asio::any_io_executor queue,
                                                AudioDeviceIOBlock block) = 0;
    virtual OSStatus destroyIOProc(AudioObjectID device, AudioDeviceIOProcID procID) = 0;
    virtual OSStatus startDevice(AudioObjectID device, std::optional<AudioDeviceIOProcID> procID) = 0;
    // Once it returns, no further cycle is handed to that procedure's queue; one handed over
    // before still runs there.
    virtual OSStatus stopDevice(AudioObjectID device, std::optional<AudioDeviceIOProcID> procID) = 0;
};

} // namespace nuvlo::platform::audio
