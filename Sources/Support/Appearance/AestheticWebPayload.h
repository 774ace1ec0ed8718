// The appearance as pages receive it: the theme and font payloads, colours as CSS texts, and the
// document-start script that applies the theme before a page's own code runs.
#pragma once

#include <string>

#include <boost/json/object.hpp>

#include "Platform/Appearance.h"
#include "Platform/Color.h"

namespace nuvlo {

struct AestheticWebPayload {
    // The 21 theme entries, colours as texts, plus "surfaceFinish" and "textScale" as stored.
    static boost::json::object themePayload();
    // The theme with "processingRgb": the user's processing colour as colorToRgbTriplet() writes it.
    static boost::json::object themePayloadWithProcessingRgb();
    // The preview windows' own ten entries: the user's four colours, the recording and processing
    // pairs, "surfaceFinish" and "textScale".
    static boost::json::object previewThemePayload();
    // "fontFamily", "fontFamilyMedium" and "fontFamilyBold" from the preferred font.
    static boost::json::object fontPayload();
    // Empty when the theme cannot be written as JSON.
    static std::string documentStartThemeBootstrapScript();

    // "#RRGGBB", alpha ignored; "#000000" for a colour without an sRGB form.
    static std::string colorToHex(const platform::Color& color);
    static std::string colorToHex(const platform::Color& color, platform::Appearance appearance);
    // "rgba(r, g, b, a)" with three decimals of alpha; "rgba(0, 0, 0, 1)" without an sRGB form.
    static std::string colorToCSS(const platform::Color& color);
    static std::string colorToCSS(const platform::Color& color, platform::Appearance appearance);

    // "r, g, b" in sRGB, each component clamped as the other forms clamp it, times 255 truncated;
    // "29, 78, 216" without an sRGB form.
    static std::string colorToRgbTriplet(const platform::Color& color);

    // Dark for a colour whose luminance is below one half; light otherwise and without an sRGB form.
    static platform::Appearance semanticAppearance(const platform::Color& color);
};

} // namespace nuvlo
