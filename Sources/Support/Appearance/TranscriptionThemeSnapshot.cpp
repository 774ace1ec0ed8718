#include "Support/Appearance/TranscriptionThemeSnapshot.h"

#include "Support/Appearance/AestheticSystem.h"
#include "Support/Appearance/AestheticWebPayload.h"

namespace nuvlo {

boost::json::object TranscriptionThemeSnapshot::currentJSON()
{
    const auto& user = AestheticSystem::user();
    const auto semantic = AestheticWebPayload::semanticAppearance(user.backgroundColor);
    using Colors = AestheticSystem::Colors;
    const auto hex = [](const platform::Color& color) { return AestheticWebPayload::colorToHex(color); };
    return {
        {"primary", hex(user.primaryColor)},
        {"secondary", hex(user.secondaryColor)},
        {"backgroundPrimary", hex(user.backgroundColor)},
        {"textPrimary", hex(user.textColor)},
        {"textSecondary", AestheticWebPayload::colorToHex(Colors::textSecondary(), semantic)},
        {"recordingBase", hex(Colors::recordingBase())},
        {"errorBase", hex(Colors::errorBase())},
        {"warningBase", hex(Colors::warningBase())},
        {"preferredFontName", user.preferredFont},
        {"surfaceFinish", user.surfaceFinish},
        {"textScale", user.textScale},
    };
}

} // namespace nuvlo
