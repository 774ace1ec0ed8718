#include "Settings/Connections/LocalServerIntent.h"

namespace nuvlo {

namespace {

// The keys of a std::map come sorted already.
std::string localServerSecretNames(const LocalServerIntent::SecretValues& values)
{
    std::string names = "[";
    for (const auto& [name, value] : values) {
        if (names.size() > 1)
            names += ", ";
        names += "\"" + name + "\"";
    }
    return names + "]";
}

std::string localServerConnectionText(const char* caseName, const std::string& requestId, const std::string& connectionId)
{
    return std::string(caseName) + "(requestId: " + requestId + ", connectionId: " + connectionId;
}

struct LocalServerIntentText {
    std::string operator()(const LocalServerIntent::Register& intent) const
    {
        return "register(requestId: " + intent.requestId + ", name: " + intent.registration.friendlyName +
               ", secretNames: " + localServerSecretNames(intent.secretValues) + ")";
    }
    std::string operator()(const LocalServerIntent::StartCompanion& intent) const
    {
        return localServerConnectionText("startCompanion", intent.requestId, intent.connectionId) + ")";
    }
    std::string operator()(const LocalServerIntent::StopCompanion& intent) const
    {
        return localServerConnectionText("stopCompanion", intent.requestId, intent.connectionId) + ")";
    }
    std::string operator()(const LocalServerIntent::SetStartWithNuvlo& intent) const
    {
        return localServerConnectionText("setStartWithNuvlo", intent.requestId, intent.connectionId) +
               ", enabled: " + (intent.enabled ? "true" : "false") + ")";
    }
    std::string operator()(const LocalServerIntent::SaveSecrets& intent) const
    {
        return localServerConnectionText("saveSecrets", intent.requestId, intent.connectionId) +
               ", secretNames: " + localServerSecretNames(intent.secretValues) + ")";
    }
    std::string operator()(const LocalServerIntent::RefreshStatus& intent) const
    {
        return localServerConnectionText("refreshStatus", intent.requestId, intent.connectionId) + ")";
    }
    std::string operator()(const LocalServerIntent::Prepare& intent) const
    {
        return localServerConnectionText("prepare", intent.requestId, intent.connectionId) + ")";
    }
    std::string operator()(const LocalServerIntent::CancelPrepare& intent) const
    {
        return localServerConnectionText("cancelPrepare", intent.requestId, intent.connectionId) + ")";
    }
    std::string operator()(const LocalServerIntent::InstallRequirement& intent) const
    {
        return localServerConnectionText("installRequirement", intent.requestId, intent.connectionId) +
               ", name: " + intent.name + ", command: " + intent.command + ")";
    }
};

} // namespace

const std::string& LocalServerIntent::requestId() const
{
    return std::visit([](const auto& intent) -> const std::string& { return intent.requestId; }, value);
}

std::string LocalServerIntent::description() const { return std::visit(LocalServerIntentText{}, value); }

} // namespace nuvlo
