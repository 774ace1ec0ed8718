#include "Support/Appearance/AestheticSystem.h"

#include "Platform/NotificationCenter.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/Appearance/AestheticWebPayload.h"

namespace nuvlo {

using platform::Color;
using platform::SystemColor;

namespace {

Color bytes(int red, int green, int blue) { return Color::sRGB(red / 255.0, green / 255.0, blue / 255.0); }

struct State {
    AestheticUserValues user = AestheticUserValues::initial();
    std::int64_t revision = 0;
};

State& state()
{
    static State* const shared = new State();
    return *shared;
}

} // namespace

AestheticUserValues AestheticUserValues::initial()
{
    return {.backgroundColor = Color::sRGB(0.0709251779736389, 0.10432000903519285, 0.22791699626277573),
            .primaryColor = Color::sRGB(0.376, 0.647, 0.98),
            .secondaryColor = Color::sRGB(0.21100852777444695, 0.4699344845863317, 0.8893695758678611),
            .textColor = Color::sRGB(0.9699399998499855, 0.9902393003857255, 1.0),
            .processingBase = AestheticSystem::Colors::defaultProcessingBase(),
            .processingAccent = AestheticSystem::Colors::defaultProcessingAccent(),
            .preferredFont = "Helvetica-Light",
            .surfaceFinish = "metal_backdrop",
            .blueprintReveal = true,
            .agentTaskChainExpansion = "single",
            .textScale = 1.0};
}

Color AestheticSystem::Colors::recordingBase() { return bytes(139, 0, 0); }
Color AestheticSystem::Colors::recordingAccent() { return bytes(255, 99, 71); }
Color AestheticSystem::Colors::readyBase() { return bytes(52, 135, 56); }
Color AestheticSystem::Colors::readyAccent() { return bytes(200, 240, 203); }
Color AestheticSystem::Colors::defaultProcessingBase() { return Color::sRGB(0.486, 0.227, 0.929); }
Color AestheticSystem::Colors::defaultProcessingAccent() { return Color::sRGB(0.867, 0.839, 0.996); }
Color AestheticSystem::Colors::warningBase() { return bytes(255, 165, 0); }
Color AestheticSystem::Colors::errorBase() { return bytes(155, 28, 28); }
Color AestheticSystem::Colors::successBase() { return readyBase(); }
Color AestheticSystem::Colors::textSecondary() { return Color::system(SystemColor::secondaryLabel); }
Color AestheticSystem::Colors::textTertiary() { return Color::system(SystemColor::gray); }
Color AestheticSystem::Colors::backgroundSecondary() { return Color::system(SystemColor::controlBackground); }
Color AestheticSystem::Colors::backgroundTertiary() { return Color::system(SystemColor::textBackground); }
Color AestheticSystem::Colors::separatorColor() { return Color::system(SystemColor::separator); }

const AestheticUserValues& AestheticSystem::user() { return state().user; }

void AestheticSystem::load(AestheticUserValues values)
{
    state().user = std::move(values);
    platform::environment().notifications->post(std::string(updatedNotification));
}

void AestheticSystem::restoreInitialValues() { state() = State{}; }

ColorScheme AestheticSystem::effectiveColorScheme()
{
    return AestheticWebPayload::semanticAppearance(user().backgroundColor) == platform::Appearance::darkAqua
        ? ColorScheme::dark
        : ColorScheme::light;
}

std::int64_t AestheticSystem::currentAppearanceRevision() { return state().revision; }

void AestheticSystem::setCurrentAppearanceRevision(std::int64_t revision) { state().revision = revision; }

} // namespace nuvlo
