#include "Settings/Connections/LocalServerIntentParsing.h"

#include "Platform/JSON/StringArrayMember.h"
#include "Platform/JSON/StringMember.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using LocalServerBody = boost::json::object;
using LocalServerTextMap = std::map<std::string, std::string>;

// An object whose values are all text.
std::optional<LocalServerTextMap> localServerTextMap(const LocalServerBody& body, std::string_view key)
{
    const auto* object = SettingsPaneBridge::objectValue(body, key);
    if (!object)
        return std::nullopt;
    LocalServerTextMap texts;
    for (const auto& member : *object) {
        if (!member.value().is_string())
            return std::nullopt;
        texts.emplace(std::string(member.key()), std::string(member.value().get_string()));
    }
    return texts;
}

// Text that is not blank, unchanged; none for anything else.
std::optional<std::string> localServerNonBlank(const LocalServerBody& body, std::string_view key)
{
    auto text = json::stringMember(body, key);
    if (!text || isBlank(*text))
        return std::nullopt;
    return text;
}

// A flag, or a number read as one (non-zero is true).
std::optional<bool> localServerFlag(const LocalServerBody& body, std::string_view key)
{
    if (const auto flag = SettingsPaneBridge::boolValue(body, key))
        return flag;
    const auto number = SettingsPaneBridge::numberValue(body, key);
    if (!number)
        return std::nullopt;
    return *number != 0;
}

// Absent or null: none, which is no failure; an object: its value; anything else fails.
bool readLocalServerJSON(const LocalServerBody& body, std::string_view key, std::optional<json::LocalServerJSONValue>& into)
{
    const auto* value = body.if_contains(key);
    if (!value || value->is_null())
        return true;
    if (!value->is_object())
        return false;
    into = json::LocalServerJSONValue::fromAny(*value);
    return into.has_value();
}

// Fails when the member is not a JSON object or its registration does not read.
template <class Record, class Reader>
bool readLocalServerPart(const LocalServerBody& body, std::string_view key, Reader reader, std::optional<Record>& into)
{
    const auto* object = SettingsPaneBridge::objectValue(body, key);
    if (!object)
        return false;
    into = reader(*object);
    return into.has_value();
}

template <class Intent> std::optional<LocalServerIntent> localServerIntent(Intent intent)
{
    return LocalServerIntent{std::move(intent)};
}

std::optional<LocalServerIntent> connectionIntent(const std::string& type, std::string requestId,
                                                  const LocalServerBody& body)
{
    auto connectionId = json::stringMember(body, "connectionId");
    if (!connectionId)
        return std::nullopt;
    using Intent = LocalServerIntent;
    if (type == "requestStartCompanion")
        return localServerIntent(Intent::StartCompanion{std::move(requestId), std::move(*connectionId)});
    if (type == "requestStopCompanion")
        return localServerIntent(Intent::StopCompanion{std::move(requestId), std::move(*connectionId)});
    if (type == "requestRefreshLocalServerStatus")
        return localServerIntent(Intent::RefreshStatus{std::move(requestId), std::move(*connectionId)});
    if (type == "requestPrepareLocalServer")
        return localServerIntent(Intent::Prepare{std::move(requestId), std::move(*connectionId)});
    if (type == "requestCancelPrepareLocalServer")
        return localServerIntent(Intent::CancelPrepare{std::move(requestId), std::move(*connectionId)});
    if (type == "requestSetCompanionStartWithNuvlo") {
        const auto enabled = localServerFlag(body, "startWithNuvlo");
        if (!enabled)
            return std::nullopt;
        return localServerIntent(Intent::SetStartWithNuvlo{std::move(requestId), std::move(*connectionId), *enabled});
    }
    if (type == "requestSaveLocalServerSecrets") {
        auto secrets = localServerTextMap(body, "secretValues");
        if (!secrets)
            return std::nullopt;
        return localServerIntent(Intent::SaveSecrets{std::move(requestId), std::move(*connectionId), std::move(*secrets)});
    }
    if (type == "requestInstallLocalServerRequirement") {
        auto name = json::stringMember(body, "name");
        auto command = json::stringMember(body, "command");
        if (!name || !command)
            return std::nullopt;
        return localServerIntent(
            Intent::InstallRequirement{std::move(requestId), std::move(*connectionId), std::move(*name), std::move(*command)});
    }
    return std::nullopt;
}

} // namespace

const std::set<std::string>& LocalServerIntentParsing::messageTypes()
{
    static const std::set<std::string> types{
        "requestRegisterLocalServer",      "requestStartCompanion",           "requestStopCompanion",
        "requestSetCompanionStartWithNuvlo", "requestSaveLocalServerSecrets", "requestRefreshLocalServerStatus",
        "requestPrepareLocalServer",       "requestCancelPrepareLocalServer", "requestInstallLocalServerRequirement",
    };
    return types;
}

std::optional<LocalServerIntent> LocalServerIntentParsing::intent(const std::string& type, const boost::json::object& body)
{
    auto requestId = json::stringMember(body, "requestId");
    if (!requestId || !messageTypes().contains(type))
        return std::nullopt;
    if (type != "requestRegisterLocalServer")
        return connectionIntent(type, std::move(*requestId), body);
    const auto* object = SettingsPaneBridge::objectValue(body, "registration");
    auto registration = object ? LocalServerIntentParsing::registration(*object) : std::nullopt;
    auto secrets = localServerTextMap(body, "secretValues");
    if (!registration || !secrets)
        return std::nullopt;
    return localServerIntent(LocalServerIntent::Register{std::move(*requestId), std::move(*registration), std::move(*secrets)});
}

std::optional<LocalServerRegistration> LocalServerIntentParsing::registration(const boost::json::object& object)
{
    auto friendlyName = json::stringMember(object, "friendlyName");
    auto command = json::stringMember(object, "command");
    auto args = json::stringArrayMember(object, "args");
    auto env = localServerTextMap(object, "env");
    auto secretEnv = json::stringArrayMember(object, "secretEnv");
    if (!friendlyName || !command || !args || !env || !secretEnv)
        return std::nullopt;
    LocalServerRegistration registration{.friendlyName = std::move(*friendlyName),
                                         .command = std::move(*command),
                                         .args = std::move(*args),
                                         .env = std::move(*env),
                                         .secretEnv = std::move(*secretEnv)};
    const auto* companion = object.if_contains("companion");
    if (companion && !companion->is_null() &&
        !readLocalServerPart(object, "companion", &LocalServerIntentParsing::companionRegistration, registration.companion))
        return std::nullopt;
    if (!readLocalServerJSON(object, "install", registration.install))
        return std::nullopt;
    registration.description = localServerNonBlank(object, "description");
    registration.cwd = localServerNonBlank(object, "cwd");
    registration.sourceUrl = localServerNonBlank(object, "sourceUrl");
    return registration;
}

std::optional<LocalServerCompanionRegistration> LocalServerIntentParsing::companionRegistration(const boost::json::object& object)
{
    auto command = json::stringMember(object, "command");
    auto args = json::stringArrayMember(object, "args");
    auto env = localServerTextMap(object, "env");
    auto secretEnv = json::stringArrayMember(object, "secretEnv");
    const auto startWithNuvlo = localServerFlag(object, "startWithNuvlo");
    if (!command || !args || !env || !secretEnv || !startWithNuvlo)
        return std::nullopt;
    LocalServerCompanionRegistration companion{.command = std::move(*command),
                                               .args = std::move(*args),
                                               .env = std::move(*env),
                                               .secretEnv = std::move(*secretEnv),
                                               .startWithNuvlo = *startWithNuvlo};
    if (!readLocalServerJSON(object, "probe", companion.probe))
        return std::nullopt;
    companion.cwd = localServerNonBlank(object, "cwd");
    // A port that is no number is left out, not refused.
    companion.fixedPort = SettingsPaneBridge::integerValue(object, "fixedPort");
    return companion;
}

} // namespace nuvlo
