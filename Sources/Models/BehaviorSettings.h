// The application's behaviour settings. Missing keys take fixed defaults, the two start-up flags
// are read under two spellings, and every key the record does not model is kept.
#pragma once

#include <map>
#include <string>
#include <variant>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"
#include "Platform/JSON/Fields.h"

namespace nuvlo {

struct BehaviorSettings {
    // A kept value that the record does not model: a text, a flag or a number.
    using AdditionalValue = std::variant<std::string, bool, double>;

    bool startOnStartup = false;
    bool showNotifications = true;
    bool minimizeToTray = true;
    bool holdEnabled = false;
    double holdDuration = 0.5;
    bool enableMonitoringAtStartup = false;
    bool enableVoiceListenerAtStartup = false;
    bool allowMacContactsForGeneration = false;
    std::map<std::string, AdditionalValue> additionalFields;

    // The listed fields, then the two start-up flags under either spelling, then the kept members.
    static BehaviorSettings decode(const json::Decoder& in);

    // What is written back: the kept members never are.
    static constexpr auto fields()
    {
        using T = BehaviorSettings;
        return json::fields(json::defaulted("start_on_startup", &T::startOnStartup),
                            json::defaulted("show_notifications", &T::showNotifications),
                            json::defaulted("minimize_to_tray", &T::minimizeToTray),
                            json::defaulted("hold_enabled", &T::holdEnabled),
                            json::defaulted("hold_duration", &T::holdDuration),
                            json::defaulted("enable_monitoring_at_startup", &T::enableMonitoringAtStartup),
                            json::defaulted("enable_voice_listener_at_startup", &T::enableVoiceListenerAtStartup),
                            json::defaulted("allow_mac_contacts_for_generation", &T::allowMacContactsForGeneration));
    }

    // The kept members count too.
    friend bool operator==(const BehaviorSettings&, const BehaviorSettings&) = default;
};

} // namespace nuvlo
