#include "Settings/Appearance/ReactAppearanceColorPickerRequest.h"

#include "Settings/Appearance/ColorChannel.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

std::optional<ReactAppearanceColorPickerRequest> ReactAppearanceColorPickerRequest::fromRaw(const boost::json::object& raw)
{
    const auto fieldId = SettingsPaneBridge::stringValue(raw, "fieldId");
    const auto field = fieldId ? json::fromRawText<ReactAppearanceColorPickerField>(*fieldId) : std::nullopt;
    const auto red = colorChannel(raw, "red");
    const auto green = colorChannel(raw, "green");
    const auto blue = colorChannel(raw, "blue");
    if (!field || !red || !green || !blue)
        return std::nullopt;
    return ReactAppearanceColorPickerRequest{*field, *red, *green, *blue};
}

} // namespace nuvlo
