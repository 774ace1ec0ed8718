// The few choices the launch needs before the backend answers, from a small file in the local
// home. This program only reads the file.
#pragma once

#include <filesystem>
#include <optional>

namespace nuvlo::json {
class Decoder;
}
namespace nuvlo::platform {
class FileSystem;
}

namespace nuvlo {

struct LocalPreferences {
    struct General {
        std::optional<bool> has_completed_onboarding;
        static General decode(const json::Decoder& in);
    };
    struct Behavior {
        std::optional<bool> enable_voice_listener_at_startup;
        std::optional<bool> enable_monitoring_at_startup;
        static Behavior decode(const json::Decoder& in);
    };

    std::optional<General> general;
    std::optional<Behavior> behavior;

    static LocalPreferences decode(const json::Decoder& in);
    static std::filesystem::path location(const std::filesystem::path& localHome);
};

// None when there is no usable file; one value of the wrong type throws the whole file away.
// Never fails and logs nothing.
std::optional<LocalPreferences> readLocalPreferences(platform::FileSystem& fileSystem,
                                                     const std::filesystem::path& localHome);
// The file under the run profile's local home, on the installed platform.
std::optional<LocalPreferences> readLocalPreferences();

} // namespace nuvlo
