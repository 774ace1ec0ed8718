// Audio objects of the operating system's audio service and their properties: the part of the
// audio port that every audio facility shares (other applications' audio, microphone devices).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace nuvlo::platform::audio {

using AudioObjectID = std::uint32_t;
using OSStatus = std::int32_t;
using FourCharCode = std::uint32_t;

constexpr AudioObjectID kAudioObjectUnknown = 0;
constexpr AudioObjectID kAudioObjectSystemObject = 1;

constexpr OSStatus noErr = 0;
constexpr OSStatus kAudioHardwareUnknownPropertyError = 0x77686f3f; // 'who?'
constexpr OSStatus kAudioHardwareBadObjectError = 0x216f626a;       // '!obj'
constexpr OSStatus kAudioHardwareIllegalOperationError = 0x6e6f7065; // 'nope'
constexpr OSStatus kAudioHardwareBadDeviceError = 0x21646576;       // '!dev'

// The code of four characters, most significant byte first.
constexpr FourCharCode fourCC(const char (&text)[5])
{
    return (FourCharCode(std::uint8_t(text[0])) << 24) | (FourCharCode(std::uint8_t(text[1])) << 16)
           | (FourCharCode(std::uint8_t(text[2])) << 8) | FourCharCode(std::uint8_t(text[3]));
}

constexpr FourCharCode kAudioObjectPropertyScopeGlobal = fourCC("glob");
constexpr std::uint32_t kAudioObjectPropertyElementMain = 0;

constexpr FourCharCode kAudioHardwarePropertyProcessObjectList = fourCC("prs#");
constexpr FourCharCode kAudioHardwarePropertyTranslatePIDToProcessObject = fourCC("id2p");
constexpr FourCharCode kAudioHardwarePropertyDefaultSystemOutputDevice = fourCC("sOut");
constexpr FourCharCode kAudioProcessPropertyPID = fourCC("ppid");
constexpr FourCharCode kAudioProcessPropertyBundleID = fourCC("pbid");
constexpr FourCharCode kAudioProcessPropertyIsRunning = fourCC("pir?");
constexpr FourCharCode kAudioProcessPropertyIsRunningInput = fourCC("piri");
constexpr FourCharCode kAudioProcessPropertyIsRunningOutput = fourCC("piro");
constexpr FourCharCode kAudioDevicePropertyDeviceUID = fourCC("uid ");
constexpr FourCharCode kAudioTapPropertyFormat = fourCC("tmft");
constexpr FourCharCode kAudioHardwarePropertyDefaultOutputDevice = fourCC("dOut");
constexpr FourCharCode kAudioDevicePropertyTransportType = fourCC("tran");
constexpr FourCharCode kAudioDevicePropertyDataSource = fourCC("ssrc");
constexpr FourCharCode kAudioDevicePropertyScopeOutput = fourCC("outp");
constexpr std::uint32_t kAudioDeviceTransportTypeBuiltIn = fourCC("bltn");
constexpr std::uint32_t kAudioDeviceTransportTypeBluetooth = fourCC("blue");
constexpr std::uint32_t kAudioDeviceTransportTypeUSB = fourCC("usb ");

struct AudioObjectPropertyAddress {
    FourCharCode mSelector = 0;
    FourCharCode mScope = kAudioObjectPropertyScopeGlobal;
    std::uint32_t mElement = kAudioObjectPropertyElementMain;
    bool operator==(const AudioObjectPropertyAddress&) const = default;
};

struct PropertyDataSize {
    OSStatus status = noErr;
    std::uint32_t size = 0;
};

// Reads the properties of audio objects. Callable from any thread.
class AudioObjectProperties {
public:
    virtual ~AudioObjectProperties() = default;

    virtual PropertyDataSize propertyDataSize(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                              std::span<const std::byte> qualifier) = 0;
    // Copies at most `ioSize` bytes of the value into `data` and sets `ioSize` to the bytes copied.
    virtual OSStatus propertyData(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                  std::span<const std::byte> qualifier, std::uint32_t& ioSize, void* data) = 0;
    // A property whose value is a text (the system hands those out as text objects, not bytes).
    virtual OSStatus propertyText(AudioObjectID object, const AudioObjectPropertyAddress& address,
                                  std::span<const std::byte> qualifier, std::string& text) = 0;
};

} // namespace nuvlo::platform::audio
