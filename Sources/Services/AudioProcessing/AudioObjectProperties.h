// Stateless operations on audio object identifiers: a typed property reader that starts from a
// default value, the process objects of the system, a process id's object and a process's bundle
// identifier, with the text forms their messages use. Callable from any thread.
#pragma once

#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "Platform/Audio/AudioObjects.h"

namespace nuvlo::audio {

using platform::audio::AudioObjectID;
using platform::audio::AudioObjectPropertyAddress;
using platform::audio::FourCharCode;

// The address with global scope and the main element.
AudioObjectPropertyAddress globalAddress(FourCharCode selector);

std::string fourCharString(FourCharCode code);
std::string description(const AudioObjectPropertyAddress& address);

namespace detail {
// Reads into `storage` (`size` bytes, already holding the default). Throws TextError.
void readBytes(AudioObjectID object, const AudioObjectPropertyAddress& address, std::span<const std::byte> qualifier,
               void* storage, std::uint32_t size);
std::string readText(AudioObjectID object, const AudioObjectPropertyAddress& address,
                     std::span<const std::byte> qualifier, std::string defaultValue);
} // namespace detail

// A property larger than the value is cut to the value's size; bytes it does not cover keep the
// default's.
template <typename T>
T read(AudioObjectID object, const AudioObjectPropertyAddress& address, T defaultValue,
       std::span<const std::byte> qualifier = {})
{
    if constexpr (std::is_same_v<T, std::string>) {
        return detail::readText(object, address, qualifier, std::move(defaultValue));
    } else {
        static_assert(std::is_trivially_copyable_v<T>);
        T value = defaultValue;
        detail::readBytes(object, address, qualifier, &value, sizeof(T));
        return value;
    }
}

// Only on the system object.
std::vector<AudioObjectID> readProcessList(AudioObjectID object);
AudioObjectID translatePIDToProcessObjectID(AudioObjectID object, std::int32_t pid);
// Nothing when the read fails or the identifier is empty.
std::optional<std::string> readProcessBundleID(AudioObjectID object);

} // namespace nuvlo::audio
