#include "Settings/Models/CustomModelsIntentReader.h"

#include "Platform/JSON/StringArrayMember.h"
#include "Settings/Shell/SettingsPaneBridge.h"
#include "Support/EnteredKey.h"

namespace nuvlo {

namespace {

using CustomModelBody = SettingsPaneBridge::Body;

std::optional<std::string> customModelKeyName(const std::string& modelId, bool requiresAuth)
{
    return requiresAuth ? std::optional("custom_" + modelId) : std::nullopt;
}

// The fields the create and update requests share, all required.
struct CustomModelCoreFields {
    std::string displayName;
    std::int64_t contextWindow = 0;
    std::int64_t maxOutputTokens = 0;
    bool requiresAuth = false;
    std::vector<std::string> features;
};

std::optional<CustomModelCoreFields> customModelCoreFields(const CustomModelBody& body)
{
    auto displayName = SettingsPaneBridge::stringValue(body, "displayName");
    const auto contextWindow = SettingsPaneBridge::integerValue(body, "contextWindow");
    const auto maxOutputTokens = SettingsPaneBridge::integerValue(body, "maxOutputTokens");
    const auto requiresAuth = SettingsPaneBridge::boolValue(body, "requiresAuth");
    auto features = json::stringArrayMember(body, "features");
    if (!displayName || !contextWindow || !maxOutputTokens || !requiresAuth || !features)
        return std::nullopt;
    return CustomModelCoreFields{std::move(*displayName), *contextWindow, *maxOutputTokens, *requiresAuth,
                                 std::move(*features)};
}

// The typed key as entered (a paste's line end off); false when no header could carry it.
bool readApiKey(const CustomModelBody& body, std::optional<std::string>& key)
{
    const auto typed = SettingsPaneBridge::stringValue(body, "apiKey");
    key = typed ? enteredKey(*typed) : std::nullopt;
    return !typed || key;
}

} // namespace

std::optional<CustomModelCreateRequest> CustomModelsIntentReader::createRequest(const boost::json::object& body)
{
    auto modelId = SettingsPaneBridge::stringValue(body, "modelId");
    auto handler = SettingsPaneBridge::stringValue(body, "handler");
    auto core = customModelCoreFields(body);
    std::optional<std::string> apiKey;
    if (!modelId || modelId->empty() || !handler || !core || !readApiKey(body, apiKey))
        return std::nullopt;
    const auto text = [&](std::string_view key) { return SettingsPaneBridge::stringValue(body, key); };
    auto keyName = customModelKeyName(*modelId, core->requiresAuth);
    CustomModelConfig config{.modelId = std::move(*modelId),
                             .displayName = std::move(core->displayName),
                             .handler = std::move(*handler),
                             .baseUrl = text("baseUrl"),
                             .modelIdentifier = text("modelIdentifier"),
                             .modelPath = text("modelPath"),
                             .downloadUrl = text("downloadUrl"),
                             .contextWindow = core->contextWindow,
                             .maxOutputTokens = core->maxOutputTokens,
                             .requiresAuth = core->requiresAuth,
                             .apiKeyName = std::move(keyName),
                             .capabilities = {"reasoning"},
                             .features = std::move(core->features),
                             .featureConfig = std::nullopt,
                             .toolRendering = text("toolRendering"),
                             .toolCallFormat = text("toolCallFormat"),
                             .serverType = text("serverType"),
                             .description = text("description"),
                             .fileSize = SettingsPaneBridge::integerValue(body, "fileSize"),
                             .fileSizeHuman = text("fileSizeHuman")};
    return CustomModelCreateRequest{std::move(config), std::move(apiKey)};
}

std::optional<CustomModelUpdateRequest> CustomModelsIntentReader::updateRequest(const std::string& modelId,
                                                                               const boost::json::object& body)
{
    auto core = customModelCoreFields(body);
    std::optional<std::string> apiKey;
    if (!core || !readApiKey(body, apiKey))
        return std::nullopt;
    const auto text = [&](std::string_view key) { return SettingsPaneBridge::stringValue(body, key); };
    return CustomModelUpdateRequest{.displayName = std::move(core->displayName),
                                    .handler = text("handler"),
                                    .baseUrl = text("baseUrl"),
                                    .modelIdentifier = text("modelIdentifier"),
                                    .modelPath = text("modelPath"),
                                    .downloadUrl = text("downloadUrl"),
                                    .contextWindow = core->contextWindow,
                                    .maxOutputTokens = core->maxOutputTokens,
                                    .requiresAuth = core->requiresAuth,
                                    .apiKeyName = customModelKeyName(modelId, core->requiresAuth),
                                    .apiKey = std::move(apiKey),
                                    .capabilities = std::vector<std::string>{"reasoning"},
                                    .features = std::move(core->features),
                                    .featureConfig = std::nullopt,
                                    .toolRendering = text("toolRendering"),
                                    .toolCallFormat = text("toolCallFormat"),
                                    .serverType = text("serverType"),
                                    .description = text("description")};
}

std::optional<ConnectionTestRequest> CustomModelsIntentReader::connectionTestRequest(const boost::json::object& body)
{
    auto handler = SettingsPaneBridge::stringValue(body, "handler");
    auto baseUrl = SettingsPaneBridge::stringValue(body, "baseUrl");
    auto modelIdentifier = SettingsPaneBridge::stringValue(body, "modelIdentifier");
    std::optional<std::string> apiKey;
    if (!handler || !baseUrl || !modelIdentifier || !readApiKey(body, apiKey))
        return std::nullopt;
    const bool requiresAuth = apiKey && !apiKey->empty();
    return ConnectionTestRequest{std::move(*handler), std::move(*baseUrl), std::move(*modelIdentifier), requiresAuth,
                                 std::move(apiKey)};
}

} // namespace nuvlo
