// The few choices the launch needs before the backend answers, from a small file in the local
// home. This program only reads the file.
#pragma once

#include <filesystem>
#include <optional>

#include "Platform/JSON/Fields.h"

namespace nuvlo::platform {
class FileSystem;
}

namespace nuvlo {

struct LocalPreferences {
    struct General {
        std::optional<bool> has_completed_onboarding;

        static constexpr auto fields()
        {
            return json::fields(json::optional("has_completed_onboarding", &General::has_completed_onboarding));
        }
    };
    struct Behavior {
        std::optional<bool> enable_voice_listener_at_startup;
        std::optional<bool> enable_monitoring_at_startup;

        static constexpr auto fields()
        {
            return json::fields(
                json::optional("enable_voice_listener_at_startup", &Behavior::enable_voice_listener_at_startup),
                json::optional("enable_monitoring_at_startup", &Behavior::enable_monitoring_at_startup));
        }
    };

    std::optional<General> general;
    std::optional<Behavior> behavior;

    static constexpr auto fields()
    {
        return json::fields(json::optional("general", &LocalPreferences::general),
                            json::optional("behavior", &LocalPreferences::behavior));
    }


    static std::filesystem::path location(const std::filesystem::path& localHome);
};

// None when there is no usable file; one value of the wrong type throws the whole file away.
// Never fails and logs nothing.
std::optional<LocalPreferences> readLocalPreferences(platform::FileSystem& fileSystem,
                                                     const std::filesystem::path& localHome);
// The file under the run profile's local home, on the installed platform.
std::optional<LocalPreferences> readLocalPreferences();

} // namespace nuvlo
