#include "Support/Appearance/AssistantSessionThemeSnapshot.h"

#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/Appearance/ColorText.h"

namespace nuvlo {

namespace {

// Converted inside the appearance, written outside it; unlike colorToCSS a failure gives "#000000".
std::string cssColor(const platform::Color& color, platform::Appearance appearance)
{
    const auto components = ColorText::componentsUnder(color, appearance);
    return components ? ColorText::rgba(*components) : "#000000";
}

} // namespace

boost::json::object AssistantSessionThemeSnapshot::currentJSON()
{
    const auto& user = AestheticSystem::user();
    const auto semantic = AestheticWebPayload::semanticAppearance(user.backgroundColor);
    using Colors = AestheticSystem::Colors;
    const auto hex = [](const platform::Color& color) { return AestheticWebPayload::colorToHex(color); };
    return {
        {"primary", hex(user.primaryColor)},
        {"secondary", hex(user.secondaryColor)},
        {"backgroundPrimary", hex(user.backgroundColor)},
        {"backgroundSecondary", cssColor(Colors::backgroundSecondary(), semantic)},
        {"textPrimary", hex(user.textColor)},
        {"textSecondary", cssColor(Colors::textSecondary(), semantic)},
        {"textTertiary", cssColor(Colors::textTertiary(), semantic)},
        {"recordingBase", hex(Colors::recordingBase())},
        {"recordingAccent", hex(Colors::recordingAccent())},
        {"readyBase", hex(Colors::readyBase())},
        {"readyAccent", hex(Colors::readyAccent())},
        {"processingBase", hex(user.processingBase)},
        {"processingAccent", hex(user.processingAccent)},
        {"successBase", hex(Colors::successBase())},
        {"errorBase", hex(Colors::errorBase())},
        {"preferredFontName", user.preferredFont},
        {"surfaceFinish", user.surfaceFinish},
        {"textScale", user.textScale},
    };
}

} // namespace nuvlo
