// What the cloud-transcription page may ask for: the providers and connections it may name, and
// the settings patch it may send, read all or nothing.
#pragma once

#include <optional>
#include <set>
#include <string>

#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

namespace nuvlo {

struct CloudTranscriptionIntentParser {
    static const std::set<std::string, std::less<>>& providers();
    static const std::set<std::string, std::less<>>& connections();

    // The provider when `value` is a string naming one exactly.
    static std::optional<std::string> provider(const boost::json::value* value);
    // The patch when `value` is an object whose every key is known and of its kind: "enabled" and
    // "acknowledge_disclosure" booleans, "provider" a provider, "connection" a connection. An
    // empty object is an empty patch.
    static std::optional<boost::json::object> settingsPatch(const boost::json::value* value);
};

} // namespace nuvlo
