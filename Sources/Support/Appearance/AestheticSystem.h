// The process-wide appearance: the user's values, taken as a whole from the appearance settings,
// and the fixed status colours. Read and written on the main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "Platform/Color.h"

namespace nuvlo {


enum class ColorScheme { light, dark };

struct AestheticUserValues {
    platform::Color backgroundColor;
    platform::Color primaryColor;
    platform::Color secondaryColor;
    platform::Color textColor;
    platform::Color processingBase;
    platform::Color processingAccent;
    std::string preferredFont;
    std::string surfaceFinish;
    bool blueprintReveal = true;
    std::string agentTaskChainExpansion;
    double textScale = 1.0;

    // What the process shows before any settings arrive.
    static AestheticUserValues initial();
};

class AestheticSystem {
public:
    struct Colors {
        static platform::Color recordingBase();
        static platform::Color recordingAccent();
        static platform::Color readyBase();
        static platform::Color readyAccent();
        static platform::Color defaultProcessingBase();
        static platform::Color defaultProcessingAccent();
        static platform::Color warningBase();
        static platform::Color errorBase();
        static platform::Color successBase();
        static platform::Color textSecondary();
        static platform::Color textTertiary();
        static platform::Color backgroundSecondary();
        static platform::Color backgroundTertiary();
        static platform::Color separatorColor();
    };

    // Posted by load, with no object and no user information.
    static constexpr std::string_view updatedNotification = "aestheticSystemUpdated";

    static const AestheticUserValues& user();
    // Replaces every user value (the text scale as it comes, not snapped) and posts the notification.
    static void load(AestheticUserValues values);
    // Back to the values of process start, without a notification; for a fresh start in tests.
    static void restoreInitialValues();

    // Dark when the user's background is dark, so native views can match the pages.
    static ColorScheme effectiveColorScheme();

    // The revision the backend sent with its last appearance event.
    static std::int64_t currentAppearanceRevision();
    static void setCurrentAppearanceRevision(std::int64_t revision);
};

} // namespace nuvlo
