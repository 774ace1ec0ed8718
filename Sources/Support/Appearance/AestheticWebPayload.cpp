#include "Support/Appearance/AestheticWebPayload.h"

#include <boost/algorithm/string/erase.hpp>
#include <boost/algorithm/string/replace.hpp>

#include "Platform/JSON/EncodingError.h"
#include "Platform/JSON/JSONWriter.h"
#include "Support/TextChecks.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/ColorText.h"

namespace nuvlo {

using platform::Appearance;
using platform::Color;

namespace {

// Each theme key with the custom property the bootstrap script sets for it.
constexpr std::string_view kBootstrapProperties = R"JS([
    ["backgroundPrimary", "--background-primary"], ["backgroundSecondary", "--background-secondary"],
    ["backgroundTertiary", "--background-tertiary"], ["primary", "--primary"], ["secondary", "--secondary"],
    ["textSecondary", "--text-secondary"], ["textTertiary", "--text-tertiary"],
    ["recordingBase", "--recording-base"], ["recordingAccent", "--recording-accent"],
    ["processingBase", "--processing-base"], ["processingAccent", "--processing-accent"],
    ["successBase", "--success-base"], ["warningBase", "--warning-base"], ["errorBase", "--error-base"],
    ["readyBase", "--ready-base"], ["readyAccent", "--ready-accent"]
  ])JS";

} // namespace

boost::json::object AestheticWebPayload::themePayload()
{
    const auto& user = AestheticSystem::user();
    const Appearance semantic = semanticAppearance(user.backgroundColor);
    using Colors = AestheticSystem::Colors;
    return {
        {"backgroundPrimary", colorToHex(user.backgroundColor)},
        {"backgroundSecondary", colorToHex(Colors::backgroundSecondary(), semantic)},
        {"backgroundTertiary", colorToHex(Colors::backgroundTertiary(), semantic)},
        {"primary", colorToHex(user.primaryColor)},
        {"secondary", colorToHex(user.secondaryColor)},
        {"textPrimary", colorToHex(user.textColor)},
        {"textSecondary", colorToCSS(Colors::textSecondary(), semantic)},
        {"textTertiary", colorToHex(Colors::textTertiary(), semantic)},
        {"separatorColor", colorToCSS(Colors::separatorColor(), semantic)},
        {"fieldBorder", colorToHex(user.secondaryColor)},
        {"recordingBase", colorToHex(Colors::recordingBase())},
        {"recordingAccent", colorToHex(Colors::recordingAccent())},
        {"processingBase", colorToHex(user.processingBase)},
        {"processingAccent", colorToHex(user.processingAccent)},
        {"successBase", colorToHex(Colors::successBase())},
        {"warningBase", colorToHex(Colors::warningBase())},
        {"errorBase", colorToHex(Colors::errorBase())},
        {"readyBase", colorToHex(Colors::readyBase())},
        {"readyAccent", colorToHex(Colors::readyAccent())},
        {"surfaceFinish", user.surfaceFinish},
        {"textScale", user.textScale},
    };
}

boost::json::object AestheticWebPayload::themePayloadWithProcessingRgb()
{
    auto theme = themePayload();
    theme["processingRgb"] = colorToRgbTriplet(AestheticSystem::user().processingBase);
    return theme;
}

boost::json::object AestheticWebPayload::previewThemePayload()
{
    static constexpr const char* keys[] = {"backgroundPrimary", "primary",        "secondary",        "textPrimary",
                                           "recordingBase",     "recordingAccent", "processingBase",   "processingAccent",
                                           "surfaceFinish",     "textScale"};
    const auto theme = themePayload();
    boost::json::object preview;
    for (const auto* key : keys)
        preview[key] = theme.at(key);
    return preview;
}

std::string AestheticWebPayload::colorToRgbTriplet(const Color& color)
{
    const auto components = color.components();
    return components ? ColorText::rgbTriplet(*components) : "29, 78, 216";
}

boost::json::object AestheticWebPayload::fontPayload()
{
    const std::string& font = AestheticSystem::user().preferredFont;
    const bool helvetica = font == "Helvetica-Light";
    return {
        {"fontFamily", font},
        {"fontFamilyMedium", helvetica ? std::string("Helvetica") : boost::algorithm::erase_all_copy(font, "-Light")},
        {"fontFamilyBold",
         helvetica ? std::string("Helvetica-Bold") : boost::algorithm::replace_all_copy(font, "-Light", "-Bold")},
    };
}

std::string AestheticWebPayload::documentStartThemeBootstrapScript()
{
    std::string theme;
    try {
        theme = json::write(themePayload());
    } catch (const json::EncodingError&) {
        return {};
    }
    if (!isValidUTF8(theme))
        return {};
    return std::string(R"JS((function (theme) {
  var root = document.documentElement;
  if (!root) return;
  var properties = )JS") +
           std::string(kBootstrapProperties) + R"JS(;
  properties.forEach(function (pair) {
    if (theme[pair[0]]) root.style.setProperty(pair[1], theme[pair[0]]);
  });
  var finish = theme.surfaceFinish;
  root.dataset.surfaceFinish = finish === "metal" || finish === "metal_backdrop" ? "metal" : "flat";
})()JS" + theme + ");";
}

std::string AestheticWebPayload::colorToHex(const Color& color)
{
    const auto components = color.components();
    return components ? ColorText::hex(*components) : "#000000";
}

std::string AestheticWebPayload::colorToHex(const Color& color, Appearance appearance)
{
    const auto components = ColorText::componentsUnder(color, appearance);
    return components ? ColorText::hex(*components) : "#000000";
}

std::string AestheticWebPayload::colorToCSS(const Color& color)
{
    const auto components = color.components();
    return components ? ColorText::rgba(*components) : "rgba(0, 0, 0, 1)";
}

std::string AestheticWebPayload::colorToCSS(const Color& color, Appearance appearance)
{
    const auto components = ColorText::componentsUnder(color, appearance);
    return components ? ColorText::rgba(*components) : "rgba(0, 0, 0, 1)";
}

Appearance AestheticWebPayload::semanticAppearance(const Color& color)
{
    const auto c = color.components();
    if (!c)
        return Appearance::aqua;
    const double luminance = 0.2126 * c->red + 0.7152 * c->green + 0.0722 * c->blue;
    return luminance < 0.5 ? Appearance::darkAqua : Appearance::aqua;
}

} // namespace nuvlo
