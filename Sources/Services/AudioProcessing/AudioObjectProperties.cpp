#include "Services/AudioProcessing/AudioObjectProperties.h"

#include <unicode/unistr.h>

#include "Platform/Audio/ProcessAudio.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/AudioProcessing/TextError.h"

namespace nuvlo::audio {

using namespace platform::audio;

namespace {

AudioObjectProperties& port() { return *platform::environment().processAudio; }

std::string failure(std::string_view what, const AudioObjectPropertyAddress& address, OSStatus status)
{
    return std::string(what) + description(address) + ": " + std::to_string(status);
}

std::uint32_t dataSize(AudioObjectID object, const AudioObjectPropertyAddress& address,
                       std::span<const std::byte> qualifier)
{
    auto size = port().propertyDataSize(object, address, qualifier);
    if (size.status != noErr)
        throw TextError(failure("Error reading data size for ", address, size.status));
    return size.size;
}

void requireSystemObject(AudioObjectID object)
{
    if (object != kAudioObjectSystemObject)
        throw TextError("Only supported for the system object.");
}

} // namespace

AudioObjectPropertyAddress globalAddress(FourCharCode selector)
{
    return AudioObjectPropertyAddress{selector, kAudioObjectPropertyScopeGlobal, kAudioObjectPropertyElementMain};
}

std::string fourCharString(FourCharCode code)
{
    const char bytes[] = {char(code >> 24), char(code >> 16), char(code >> 8), char(code), 0};
    std::string text;
    icu::UnicodeString::fromUTF8(icu::StringPiece(bytes, int(std::strlen(bytes)))).toUTF8String(text);
    return text;
}

std::string description(const AudioObjectPropertyAddress& address)
{
    return fourCharString(address.mSelector) + "/" + fourCharString(address.mScope) + "/"
           + (address.mElement == kAudioObjectPropertyElementMain ? std::string("main")
                                                                  : fourCharString(address.mElement));
}

namespace detail {

void readBytes(AudioObjectID object, const AudioObjectPropertyAddress& address, std::span<const std::byte> qualifier,
               void* storage, std::uint32_t size)
{
    std::uint32_t ioSize = std::min(dataSize(object, address, qualifier), size);
    const auto status = port().propertyData(object, address, qualifier, ioSize, storage);
    if (status != noErr)
        throw TextError(failure("Error reading data for ", address, status));
}

std::string readText(AudioObjectID object, const AudioObjectPropertyAddress& address,
                     std::span<const std::byte> qualifier, std::string defaultValue)
{
    dataSize(object, address, qualifier);
    std::string text = std::move(defaultValue);
    const auto status = port().propertyText(object, address, qualifier, text);
    if (status != noErr)
        throw TextError(failure("Error reading data for ", address, status));
    return text;
}

} // namespace detail

std::vector<AudioObjectID> readProcessList(AudioObjectID object)
{
    requireSystemObject(object);
    const auto address = globalAddress(kAudioHardwarePropertyProcessObjectList);
    const auto size = dataSize(object, address, {});
    std::vector<AudioObjectID> list(size / sizeof(AudioObjectID), 0);
    std::uint32_t ioSize = std::uint32_t(list.size() * sizeof(AudioObjectID));
    if (list.empty())
        return list;
    const auto status = port().propertyData(object, address, {}, ioSize, list.data());
    if (status != noErr)
        throw TextError(failure("Error reading array for ", address, status));
    return list;
}

AudioObjectID translatePIDToProcessObjectID(AudioObjectID object, std::int32_t pid)
{
    requireSystemObject(object);
    const auto qualifier = std::as_bytes(std::span(&pid, 1));
    const auto result = read<AudioObjectID>(object, globalAddress(kAudioHardwarePropertyTranslatePIDToProcessObject),
                                            kAudioObjectUnknown, qualifier);
    if (result == kAudioObjectUnknown)
        throw TextError("Invalid process identifier: " + std::to_string(pid));
    return result;
}

std::optional<std::string> readProcessBundleID(AudioObjectID object)
{
    try {
        auto text = read<std::string>(object, globalAddress(kAudioProcessPropertyBundleID), std::string());
        if (text.empty())
            return std::nullopt;
        return text;
    } catch (const TextError&) {
        return std::nullopt;
    }
}

} // namespace nuvlo::audio
