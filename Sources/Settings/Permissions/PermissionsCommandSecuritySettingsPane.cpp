#include "Settings/Permissions/PermissionsCommandSecuritySettingsPane.h"

#include "Models/UpdateApprovalSettingsRequest.h"
#include "Platform/Alert.h"
#include "Platform/PlatformEnvironment.h"
#include "Settings/Permissions/PermissionsCommandSecurityChecks.h"
#include "Settings/Permissions/PermissionsSettingsViewModel.h"
#include "Settings/Permissions/ReactPermissionsCommandSecurityWebView.h"
#include "Settings/Shell/SettingsPaneBridge.h"

namespace nuvlo {

namespace {

using ChangeStep = std::function<boost::asio::awaitable<void>(PermissionsSettingsViewModel&)>;
using ChangeCheck = std::function<bool(const PermissionsSettingsViewModel&)>;

UpdateApprovalSettingsRequest requestFor(const PermissionsCommandSecurityPatch& patch)
{
    UpdateApprovalSettingsRequest request;
    request.approvalMode = patch.approvalMode;
    request.autoApproveReadOnly = patch.autoApproveReadOnly;
    request.modelJudgesCommandSafety = patch.modelJudgesCommandSafety;
    request.blockDangerousPatterns = patch.blockDangerousPatterns;
    request.safeExecutionMode = patch.safeExecutionMode;
    request.approvalTimeoutSeconds = patch.approvalTimeoutSeconds;
    request.timeoutBehavior = patch.timeoutBehavior;
    request.approvalPresentation = patch.approvalPresentation;
    return request;
}

// Whether the model lists a pattern with these texts (and this id, when one is given).
bool listsPattern(const PermissionsSettingsViewModel& model, const std::optional<std::string>& id,
                  const std::string& pattern, const std::string& patternType, const std::string& description)
{
    return std::ranges::any_of(model.whitelistPatterns.get(), [&](const WhitelistPattern& listed) {
        return (!id || listed.id == *id) && listed.pattern == pattern && listed.patternType == patternType
               && listed.description == description;
    });
}

std::shared_ptr<platform::Alert> removalConfirmation()
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setStyle(platform::AlertStyle::warning);
    alert->setMessageText("Remove Whitelisted Command?");
    alert->setInformativeText("This command pattern will no longer be auto-approved. You can re-add it later if needed.");
    alert->addButton("Remove");
    alert->addButton("Cancel");
    return alert;
}

} // namespace

PermissionsCommandSecuritySettingsPane::PermissionsCommandSecuritySettingsPane(SettingsPaneHost& host)
    : SettingsPaneOf(host)
    , permissionsSettingsViewModel(std::make_shared<PermissionsSettingsViewModel>(client_))
{
}

void PermissionsCommandSecuritySettingsPane::attach(const std::shared_ptr<platform::WebView>& webView)
{
    permissionsCommandSecurityWebView = SettingsPaneBridge::make<ReactPermissionsCommandSecurityWebView>(webView);
    const auto& bridge = permissionsCommandSecurityWebView;
    bridge->onReady = weakly([](PermissionsCommandSecuritySettingsPane& self) {
        self.startTask("command security load", self.loadPermissionsCommandSecurityAndSendInit());
    });
    bridge->onRequestUpdateApprovalSetting = weakly(
        [](PermissionsCommandSecuritySettingsPane& self, const std::string& requestId, const PermissionsCommandSecurityPatch& patch) {
            self.startTask("command security policy", self.applyPermissionsCommandSecurityPatch(requestId, patch));
        });
    bridge->onRequestAddWhitelistPattern = weakly([](PermissionsCommandSecuritySettingsPane& self, const std::string& requestId,
                                                     const std::string& pattern, const std::string& patternType,
                                                     const std::string& description) {
        self.performPermissionsCommandSecurityAddPattern(requestId, pattern, patternType, description);
    });
    bridge->onRequestUpdateWhitelistPattern = weakly(
        [](PermissionsCommandSecuritySettingsPane& self, const std::string& requestId, const std::string& id,
           const std::string& pattern, const std::string& patternType, const std::string& description) {
            self.performPermissionsCommandSecurityUpdatePattern(requestId, id, pattern, patternType, description);
        });
    bridge->onRequestDeleteWhitelistPattern = weakly(
        [](PermissionsCommandSecuritySettingsPane& self, const std::string& requestId, const std::string& id) {
            self.performPermissionsCommandSecurityDeletePattern(requestId, id);
        });
    bridge->onMalformedIntent = [](const std::string&) {};
}

void PermissionsCommandSecuritySettingsPane::detach()
{
    detachBridge(permissionsCommandSecurityWebView);
}

boost::asio::awaitable<void> PermissionsCommandSecuritySettingsPane::loadPermissionsCommandSecurityAndSendInit()
{
    if (!permissionsCommandSecurityWebView)
        co_return;
    const auto generation = ++permissionsCommandSecurityLoadGeneration;
    const auto model = permissionsSettingsViewModel;
    co_await model->loadApprovalData();
    const auto bridge = permissionsCommandSecurityWebView;
    if (generation != permissionsCommandSecurityLoadGeneration || !bridge)
        co_return;
    if (const auto& error = model->errorMessage.get())
        bridge->sendLoadError(*error);
    else
        bridge->sendInit(*model);
}

boost::asio::awaitable<void> PermissionsCommandSecuritySettingsPane::applyPermissionsCommandSecurityPatch(
    std::string requestId, PermissionsCommandSecurityPatch patch)
{
    const auto bridge = permissionsCommandSecurityWebView;
    if (!bridge)
        co_return;
    if (const auto error = PermissionsCommandSecurityChecks::approvalSettingsValidationError(patch)) {
        bridge->sendSnapshot(*permissionsSettingsViewModel);
        bridge->sendIntentResult(requestId, "error", *error);
        co_return;
    }
    permissionsSettingsViewModel->errorMessage.set(std::nullopt);
    // Named arguments: g++ 12 destroys converted temporaries of an awaited coroutine call twice.
    ChangeStep change = [request = requestFor(patch)](PermissionsSettingsViewModel& model) {
        return model.updateApprovalSettings(request);
    };
    ChangeCheck applied = [patch](const PermissionsSettingsViewModel& model) {
        return PermissionsCommandSecurityChecks::patchApplied(patch, model.approvalSettings.get());
    };
    std::string fallback = "Failed to update the command approval setting.";
    co_await finishPermissionsCommandSecurityChange(std::move(requestId), std::move(change), std::move(applied),
                                                    std::move(fallback));
}

void PermissionsCommandSecuritySettingsPane::performPermissionsCommandSecurityAddPattern(const std::string& requestId,
                                                                                const std::string& pattern,
                                                                                const std::string& patternType,
                                                                                const std::string& description)
{
    performPermissionsCommandSecurityPatternChange(requestId, std::nullopt, pattern, patternType, description);
}

void PermissionsCommandSecuritySettingsPane::performPermissionsCommandSecurityUpdatePattern(
    const std::string& requestId, const std::string& id, const std::string& pattern, const std::string& patternType,
    const std::string& description)
{
    performPermissionsCommandSecurityPatternChange(requestId, id, pattern, patternType, description);
}

void PermissionsCommandSecuritySettingsPane::performPermissionsCommandSecurityPatternChange(
    const std::string& requestId, const std::optional<std::string>& id, const std::string& pattern,
    const std::string& patternType, const std::string& description)
{
    const auto bridge = permissionsCommandSecurityWebView;
    if (!bridge)
        return;
    if (const auto error = PermissionsCommandSecurityChecks::whitelistValidationError(pattern, patternType))
        return bridge->sendIntentResult(requestId, "error", *error);
    ChangeStep change = [=](PermissionsSettingsViewModel& model) {
        return id ? model.updateWhitelistPattern(*id, pattern, patternType, description)
                  : model.addWhitelistPattern(pattern, patternType, description);
    };
    ChangeCheck listed = [=](const PermissionsSettingsViewModel& model) {
        return listsPattern(model, id, pattern, patternType, description);
    };
    startTask(id ? "command security edit" : "command security add",
              finishPermissionsCommandSecurityChange(requestId, std::move(change), std::move(listed),
                                                     id ? "Failed to update the whitelist pattern."
                                                        : "Failed to add the whitelist pattern."));
}

void PermissionsCommandSecuritySettingsPane::performPermissionsCommandSecurityDeletePattern(const std::string& requestId,
                                                                                   const std::string& id)
{
    const auto bridge = permissionsCommandSecurityWebView;
    if (!bridge)
        return;
    if (!window())
        return bridge->sendIntentResult(requestId, "error", "The Settings window is unavailable.");
    startTask("command security removal", confirmAndRemoveWhitelistPattern(requestId, id));
}

boost::asio::awaitable<void> PermissionsCommandSecuritySettingsPane::confirmAndRemoveWhitelistPattern(std::string requestId,
                                                                                             std::string id)
{
    const auto answer = co_await removalConfirmation()->beginSheetModal(window());
    if (answer != platform::firstButtonResponse) {
        if (const auto bridge = permissionsCommandSecurityWebView)
            bridge->sendIntentResult(requestId, "canceled");
        co_return;
    }
    ChangeStep change = [id](PermissionsSettingsViewModel& model) { return model.removeWhitelistPattern(id); };
    ChangeCheck removed = [id](const PermissionsSettingsViewModel& model) {
        return std::ranges::none_of(model.whitelistPatterns.get(),
                                    [&](const WhitelistPattern& listed) { return listed.id == id; });
    };
    std::string fallback = "Failed to remove the whitelist pattern.";
    co_await finishPermissionsCommandSecurityChange(std::move(requestId), std::move(change), std::move(removed),
                                                    std::move(fallback));
}

boost::asio::awaitable<void> PermissionsCommandSecuritySettingsPane::finishPermissionsCommandSecurityChange(
    std::string requestId, std::function<boost::asio::awaitable<void>(PermissionsSettingsViewModel&)> change,
    std::function<bool(const PermissionsSettingsViewModel&)> succeeded, std::string fallback)
{
    ++permissionsCommandSecurityLoadGeneration;
    const auto model = permissionsSettingsViewModel;
    co_await change(*model);
    const auto error = model->errorMessage.get();
    const bool applied = !error && succeeded(*model);
    co_await model->loadApprovalData();
    const auto bridge = permissionsCommandSecurityWebView;
    if (!bridge)
        co_return;
    bridge->sendSnapshot(*model);
    if (applied)
        bridge->sendIntentResult(requestId, "success");
    else
        bridge->sendIntentResult(requestId, "error", error.value_or(fallback));
}

} // namespace nuvlo
