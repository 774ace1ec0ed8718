#include "App/VoiceMode/VoiceOutputRouteDetector.h"

#include <optional>

#include "Platform/Audio/ProcessAudio.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo {

namespace {

std::optional<std::uint32_t> voiceRouteProperty(platform::audio::AudioObjectID object, platform::audio::FourCharCode selector,
                                                platform::audio::FourCharCode scope)
{
    auto& properties = *platform::environment().processAudio;
    std::uint32_t value = 0;
    std::uint32_t size = sizeof value;
    const platform::audio::AudioObjectPropertyAddress address{selector, scope, platform::audio::kAudioObjectPropertyElementMain};
    if (properties.propertyData(object, address, {}, size, &value) != platform::audio::noErr || size != sizeof value)
        return std::nullopt;
    return value;
}

} // namespace

std::uint32_t VoiceOutputRouteDetector::fourCharacterCode(std::string_view text)
{
    std::uint32_t code = 0;
    for (const char byte : text)
        code = (code << 8) + static_cast<std::uint8_t>(byte);
    return code;
}

VoiceOutputRoute VoiceOutputRouteDetector::detectedRoute()
{
    using namespace platform::audio;
    const auto device =
        voiceRouteProperty(kAudioObjectSystemObject, kAudioHardwarePropertyDefaultOutputDevice, kAudioObjectPropertyScopeGlobal);
    if (!device || *device == kAudioObjectUnknown)
        return VoiceOutputRoute::unknown;
    const auto transport = voiceRouteProperty(*device, kAudioDevicePropertyTransportType, kAudioObjectPropertyScopeGlobal);
    if (!transport || *transport != kAudioDeviceTransportTypeBuiltIn)
        return VoiceOutputRoute::unknown;
    const auto source = voiceRouteProperty(*device, kAudioDevicePropertyDataSource, kAudioDevicePropertyScopeOutput);
    if (!source)
        return VoiceOutputRoute::unknown;
    if (*source == fourCharacterCode("hdpn"))
        return VoiceOutputRoute::headphones;
    if (*source == fourCharacterCode("ispk"))
        return VoiceOutputRoute::speaker;
    return VoiceOutputRoute::unknown;
}

} // namespace nuvlo
