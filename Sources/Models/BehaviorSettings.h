// The application's behaviour settings. Missing keys take fixed defaults, the two start-up flags
// are read under two spellings, and every key the record does not model is kept.
#pragma once

#include <map>
#include <string>
#include <variant>

#include <boost/json/value.hpp>

#include "Platform/JSON/CodingFwd.h"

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

    static BehaviorSettings decode(const json::Decoder& in);
    boost::json::value encode(const json::Encoder& out) const;

    friend bool operator==(const BehaviorSettings&, const BehaviorSettings&) = default;
};

} // namespace nuvlo
