#include "Settings/Connections/LocalServerPayload.h"

#include <boost/json/array.hpp>

#include "Platform/JSON/ValueOrNull.h"
#include "Settings/Connections/LocalServerSecretKey.h"

namespace nuvlo {

namespace {

boost::json::array localServerTexts(const std::vector<std::string>& texts)
{
    return boost::json::array(texts.begin(), texts.end());
}

boost::json::array secretEntries(const std::vector<std::string>& names, std::string_view connectionId,
                                 const LocalServerPayload::IsSecretSaved& isSecretSaved)
{
    boost::json::array entries;
    for (const auto& name : names)
        entries.push_back(boost::json::object{{"name", name}, {"saved", isSecretSaved(LocalServerSecretKey::key(connectionId, name))}});
    return entries;
}

boost::json::object companionPayload(const LocalServerCompanionStatus& companion, std::string_view connectionId,
                                     const LocalServerPayload::IsSecretSaved& isSecretSaved)
{
    using json::valueOrNull;
    boost::json::object object{{"status", companion.status},
                               {"port", valueOrNull(companion.port)},
                               {"lastError", valueOrNull(companion.lastError)},
                               {"logTail", companion.logTail},
                               {"restartCount", companion.restartCount},
                               {"startWithNuvlo", companion.startWithNuvlo},
                               {"fixedPort", valueOrNull(companion.fixedPort)},
                               {"secretEnv", secretEntries(companion.secretEnv, connectionId, isSecretSaved)},
                               {"commandSummary", companion.commandSummary},
                               {"hasProbe", companion.hasProbe.value_or(false)}};
    if (companion.healthPhase)
        object["health"] = boost::json::object{{"phase", *companion.healthPhase},
                                               {"message", companion.healthMessage.value_or("")},
                                               {"actionKind", valueOrNull(companion.actionKind)},
                                               {"actionValue", valueOrNull(companion.actionValue)},
                                               {"actionExpiresAt", valueOrNull(companion.actionExpiresAt)}};
    return object;
}

} // namespace

boost::json::value LocalServerPayload::payload(const std::optional<LocalServerDetails>& details, std::string_view connectionId,
                                               const IsSecretSaved& isSecretSaved)
{
    if (!details)
        return nullptr;
    return boost::json::object{
        {"commandSummary", details->commandSummary},
        {"sourceUrl", json::valueOrNull(details->sourceUrl)},
        {"secretEnv", secretEntries(details->secretEnv, connectionId, isSecretSaved)},
        {"companion", details->companion ? boost::json::value(companionPayload(*details->companion, connectionId, isSecretSaved))
                                         : boost::json::value(nullptr)},
        {"install", details->install ? boost::json::value(installPayload(*details->install)) : boost::json::value(nullptr)}};
}

boost::json::object LocalServerPayload::installPayload(const LocalServerInstallStatus& install)
{
    using json::valueOrNull;
    boost::json::array requirements;
    for (const auto& requirement : install.requirements)
        requirements.push_back(boost::json::object{{"name", requirement.name},
                                                   {"reason", requirement.reason},
                                                   {"forMethod", requirement.forMethod},
                                                   {"installCommand", valueOrNull(requirement.installCommand)}});
    boost::json::array artifacts;
    for (const auto& artifact : install.artifacts)
        artifacts.push_back(boost::json::object{{"name", artifact.name},
                                                {"expects", artifact.expects},
                                                {"ready", artifact.ready},
                                                {"sources", localServerTexts(artifact.sources)}});
    return {{"phase", install.phase},
            {"message", install.message},
            {"ready", install.ready},
            {"active", install.active},
            {"artifact", valueOrNull(install.artifact)},
            {"requirement", valueOrNull(install.requirement)},
            {"canInstall", install.canInstall},
            {"detail", valueOrNull(install.detail)},
            {"requirements", std::move(requirements)},
            {"artifacts", std::move(artifacts)}};
}

} // namespace nuvlo
