// The settings window's side of the connections pane's provider-profile and workspace-grant
// requests: the field, look-up and revision checks against the listed rows, the confirmations of
// removals, the folder panel, and the answers (a snapshot, then one intent result).
#include <utility>
#include <variant>

#include "Platform/FilePanels.h"
#include "Platform/PlatformEnvironment.h"
#include "Settings/Connections/ConnectionsSettingsViewModel.h"
#include "Settings/Connections/ProviderProfilesViewModel.h"
#include "Settings/Connections/ReactConnectionsSettingsWebView.h"
#include "Settings/Connections/ConnectionsSettingsPane.h"
#include "Support/TextChecks.h"
#include "Support/WebView/FileURL.h"
#include "Support/Windows/FilePanelPresentation.h"
#include "Support/WorkspaceDirectoryCanonicalizer.h"

namespace nuvlo {

namespace {

constexpr const char* chooseFolderAgainText = "Choose the workspace folder again.";

std::shared_ptr<platform::Alert> providerProfileAlert(std::string message, std::string informative, std::string confirm)
{
    auto alert = platform::environment().alerts->makeAlert();
    alert->setStyle(platform::AlertStyle::warning);
    alert->setMessageText(std::move(message));
    alert->setInformativeText(std::move(informative));
    alert->addButton(std::move(confirm));
    alert->addButton("Cancel");
    return alert;
}

// Answers the request's error when the fields are refused.
bool refusesProviderProfileFields(const ReactConnectionsSettingsWebView& bridge, const std::string& requestId,
                                  const ProviderProfileConfigurationRequest& configuration)
{
    const auto refusal = ConnectionsSettingsPane::validateProviderProfileFields(configuration.displayName, configuration.launchArgv);
    if (refusal)
        bridge.sendIntentResult(requestId, "error", *refusal);
    return refusal.has_value();
}

} // namespace

std::optional<std::string> ConnectionsSettingsPane::validateProviderProfileFields(const std::string& displayName,
                                                                                       const std::vector<std::string>& launchArgv)
{
    if (isBlank(displayName))
        return "A display name is required.";
    if (launchArgv.empty() || isBlank(launchArgv.front()))
        return "An absolute executable path is required.";
    return std::nullopt;
}

std::optional<std::string> ConnectionsSettingsPane::validateWorkspaceGrantFields(const std::string& workspaceLabel)
{
    if (isBlank(workspaceLabel))
        return "A workspace label is required.";
    return std::nullopt;
}

std::optional<ProviderProfileSummary> ConnectionsSettingsPane::connectionsProfileForRequest(
    const ReactConnectionsSettingsWebView& bridge, const std::string& requestId, const std::string& profileId,
    std::optional<std::int64_t> expectedRevision) const
{
    for (const auto& profile : providerProfilesViewModel->state().profiles) {
        if (profile.id != profileId)
            continue;
        if (expectedRevision && profile.revision != *expectedRevision) {
            bridge.sendIntentResult(requestId, "error", "This provider profile was changed elsewhere. Reload and try again.");
            return std::nullopt;
        }
        return profile;
    }
    bridge.sendIntentResult(requestId, "error", "That provider profile no longer exists.");
    return std::nullopt;
}

std::optional<ProviderProfileSummary> ConnectionsSettingsPane::connectionsGrantProfileForRequest(
    const ReactConnectionsSettingsWebView& bridge, const std::string& requestId, const std::string& profileId,
    const std::string& workspaceLabel) const
{
    if (const auto refusal = validateWorkspaceGrantFields(workspaceLabel)) {
        bridge.sendIntentResult(requestId, "error", *refusal);
        return std::nullopt;
    }
    return connectionsProfileForRequest(bridge, requestId, profileId, std::nullopt);
}

std::optional<ProviderProfileWorkspaceGrantSummary> ConnectionsSettingsPane::connectionsGrantForRequest(
    const ReactConnectionsSettingsWebView& bridge, const std::string& requestId, const ProviderProfileSummary& profile,
    const std::string& grantId, std::int64_t expectedRevision) const
{
    for (const auto& grant : profile.activeWorkspaceGrants) {
        if (grant.id != grantId)
            continue;
        if (grant.revision != expectedRevision) {
            bridge.sendIntentResult(requestId, "error", "This workspace authorization was changed elsewhere. Reload and try again.");
            return std::nullopt;
        }
        return grant;
    }
    bridge.sendIntentResult(requestId, "error", "That workspace authorization no longer exists.");
    return std::nullopt;
}

boost::asio::awaitable<void> ConnectionsSettingsPane::runProviderProfileChange(std::shared_ptr<ReactConnectionsSettingsWebView> bridge,
                                                                                    std::string requestId,
                                                                                    boost::asio::awaitable<bool> change,
                                                                                    bool successCarriesMessage)
{
    const auto viewModel = providerProfilesViewModel;
    const bool succeeded = co_await std::move(change);
    if (connectionsWebView)
        connectionsWebView->sendSnapshot(*connectionsViewModel, *viewModel);
    const auto& state = viewModel->state();
    if (succeeded)
        bridge->sendIntentResult(requestId, "success", successCarriesMessage ? state.statusMessage : std::nullopt);
    else
        bridge->sendIntentResult(requestId, "error", state.errorMessage);
}

boost::asio::awaitable<void> ConnectionsSettingsPane::confirmProviderProfileChange(
    std::shared_ptr<ReactConnectionsSettingsWebView> bridge, std::string requestId, std::shared_ptr<platform::Alert> alert,
    std::function<boost::asio::awaitable<bool>()> change)
{
    const auto answer = co_await alert->beginSheetModal(window());
    if (answer != platform::firstButtonResponse) {
        bridge->sendIntentResult(requestId, "canceled");
        co_return;
    }
    auto running = runProviderProfileChange(bridge, std::move(requestId), change(), false);
    co_await std::move(running);
}

void ConnectionsSettingsPane::performConnectionsCreateProviderProfile(const std::string& requestId,
                                                                           ProviderProfileConfigurationRequest configuration)
{
    const auto bridge = connectionsWebView;
    if (!bridge || refusesProviderProfileFields(*bridge, requestId, configuration))
        return;
    startTask("provider profile create",
              runProviderProfileChange(bridge, requestId, providerProfilesViewModel->createProfile(std::move(configuration)), true));
}

void ConnectionsSettingsPane::performConnectionsUpdateProviderProfile(const std::string& requestId, const std::string& profileId,
                                                                           std::int64_t expectedRevision,
                                                                           ProviderProfileConfigurationRequest configuration)
{
    const auto bridge = connectionsWebView;
    if (!bridge || refusesProviderProfileFields(*bridge, requestId, configuration))
        return;
    const auto profile = connectionsProfileForRequest(*bridge, requestId, profileId, expectedRevision);
    if (!profile)
        return;
    startTask("provider profile update",
              runProviderProfileChange(bridge, requestId, providerProfilesViewModel->updateProfile(*profile, std::move(configuration)), true));
}

void ConnectionsSettingsPane::performConnectionsSetProviderProfileEnabled(const std::string& requestId, const std::string& profileId,
                                                                               std::int64_t expectedRevision, bool enabled)
{
    const auto bridge = connectionsWebView;
    if (!bridge)
        return;
    const auto profile = connectionsProfileForRequest(*bridge, requestId, profileId, expectedRevision);
    if (!profile)
        return;
    startTask("provider profile enable",
              runProviderProfileChange(bridge, requestId, providerProfilesViewModel->setProfileEnabled(*profile, enabled), true));
}

void ConnectionsSettingsPane::performConnectionsRemoveProviderProfile(const std::string& requestId, const std::string& profileId,
                                                                           std::int64_t expectedRevision)
{
    const auto bridge = connectionsWebView;
    if (!bridge)
        return;
    if (!window()) {
        bridge->sendIntentResult(requestId, "error", "The Settings window is unavailable.");
        return;
    }
    const auto profile = connectionsProfileForRequest(*bridge, requestId, profileId, expectedRevision);
    if (!profile)
        return;
    auto alert = providerProfileAlert("Remove " + profile->displayName + "?",
                                      "This removes the profile from future provider catalog eligibility. Historical provider runs are "
                                      "preserved, no provider process is stopped, and no local files are deleted.",
                                      "Remove");
    const auto viewModel = providerProfilesViewModel;
    startTask("provider profile removal", confirmProviderProfileChange(bridge, requestId, std::move(alert), [viewModel, profile = *profile] {
                  return viewModel->removeProfile(profile);
              }));
}

void ConnectionsSettingsPane::performConnectionsRevokeWorkspaceGrant(const std::string& requestId, const std::string& profileId,
                                                                          const std::string& grantId, std::int64_t expectedRevision)
{
    const auto bridge = connectionsWebView;
    if (!bridge)
        return;
    if (!window()) {
        bridge->sendIntentResult(requestId, "error", "The Settings window is unavailable.");
        return;
    }
    const auto profile = connectionsProfileForRequest(*bridge, requestId, profileId, std::nullopt);
    if (!profile)
        return;
    const auto grant = connectionsGrantForRequest(*bridge, requestId, *profile, grantId, expectedRevision);
    if (!grant)
        return;
    auto alert = providerProfileAlert("Revoke " + grant->workspaceLabel + "?",
                                      "This revokes future workspace authorization, preserves history, and does not delete local files.",
                                      "Revoke");
    const auto viewModel = providerProfilesViewModel;
    startTask("workspace grant revoke",
              confirmProviderProfileChange(bridge, requestId, std::move(alert), [viewModel, profile = *profile, grant = *grant] {
                  return viewModel->revokeWorkspaceGrant(profile, grant);
              }));
}

void ConnectionsSettingsPane::performConnectionsLoadProviderProfileConfiguration(const std::string& requestId,
                                                                                      const std::string& profileId)
{
    const auto bridge = connectionsWebView;
    if (!bridge)
        return;
    const auto profile = connectionsProfileForRequest(*bridge, requestId, profileId, std::nullopt);
    if (!profile)
        return;
    startTask("provider profile configuration",
              [](std::shared_ptr<ReactConnectionsSettingsWebView> bridge, std::shared_ptr<ProviderProfilesViewModel> viewModel,
                 std::string requestId, ProviderProfileSummary profile) -> boost::asio::awaitable<void> {
                  const auto configuration = co_await viewModel->loadProfileConfiguration(std::move(profile));
                  const auto& error = viewModel->state().errorMessage;
                  bridge->sendProviderProfileConfiguration(requestId, configuration, configuration ? std::nullopt : error);
                  if (configuration)
                      bridge->sendIntentResult(requestId, "success");
                  else
                      bridge->sendIntentResult(requestId, "error", error);
              }(bridge, providerProfilesViewModel, requestId, *profile));
}

void ConnectionsSettingsPane::performConnectionsChooseWorkspaceFolder(const std::string& requestId, const std::string& profileId)
{
    if (!connectionsWebView)
        return;
    auto panel = platform::environment().filePanels->makeOpenPanel();
    FilePanelPresentation::applyNuvloThemedAppearance(*panel);
    panel->setAllowsMultipleSelection(false);
    panel->setCanChooseDirectories(true);
    panel->setCanChooseFiles(false);
    panel->setCanCreateDirectories(false);
    panel->setTitle("Choose Workspace Folder");
    std::weak_ptr<platform::OpenPanel> weakPanel = panel;
    FilePanelPresentation::beginAboveFloatingWindows(
        *panel, weakly([weakPanel, requestId, profileId](ConnectionsSettingsPane& self, platform::ModalResponse response) {
            const auto shown = weakPanel.lock();
            self.answerChosenWorkspaceFolder(requestId, profileId, response, shown ? shown->urls() : std::vector<std::string>{});
        }));
}

void ConnectionsSettingsPane::answerChosenWorkspaceFolder(const std::string& requestId, const std::string& profileId,
                                                               platform::ModalResponse response, const std::vector<std::string>& urls)
{
    const auto bridge = connectionsWebView;
    if (!bridge)
        return;
    if (response != platform::modalResponseOK || urls.empty()) {
        bridge->sendWorkspaceFolderChosen(requestId, profileId, std::nullopt, std::nullopt);
        bridge->sendIntentResult(requestId, "canceled");
        return;
    }
    const auto canonical = WorkspaceDirectoryCanonicalizer::canonicalize(urls.front());
    if (const auto* failure = std::get_if<WorkspaceDirectoryCanonicalizer::Failure>(&canonical)) {
        const std::string text(WorkspaceDirectoryCanonicalizer::message(*failure));
        providerProfilesViewModel->setErrorMessage(text);
        bridge->sendSnapshot(*connectionsViewModel, *providerProfilesViewModel);
        bridge->sendWorkspaceFolderChosen(requestId, profileId, std::nullopt, text);
        bridge->sendIntentResult(requestId, "error", text);
        return;
    }
    const auto& root = std::get<std::string>(canonical);
    connectionsChosenWorkspaceRoots[profileId].insert(root);
    bridge->sendWorkspaceFolderChosen(requestId, profileId, root, std::nullopt);
    bridge->sendIntentResult(requestId, "success");
}

void ConnectionsSettingsPane::performConnectionsCreateWorkspaceGrant(const std::string& requestId, const std::string& profileId,
                                                                          WorkspaceGrantCreateRequest request)
{
    const auto bridge = connectionsWebView;
    if (!bridge)
        return;
    const auto profile = connectionsGrantProfileForRequest(*bridge, requestId, profileId, request.workspaceLabel);
    if (!profile)
        return;
    // The page only relays the folder: it must be one the panel gave for this profile, and still be that folder.
    const auto chosen = connectionsChosenWorkspaceRoots.find(profileId);
    const auto again = WorkspaceDirectoryCanonicalizer::canonicalize(FileURL::fromPath(request.canonicalWorkspaceRoot));
    const auto* root = std::get_if<std::string>(&again);
    if (chosen == connectionsChosenWorkspaceRoots.end() || !chosen->second.contains(request.canonicalWorkspaceRoot) || !root
        || *root != request.canonicalWorkspaceRoot) {
        bridge->sendIntentResult(requestId, "error", chooseFolderAgainText);
        return;
    }
    startTask("workspace grant create",
              runProviderProfileChange(bridge, requestId, providerProfilesViewModel->createWorkspaceGrant(*profile, std::move(request)), true));
}

void ConnectionsSettingsPane::performConnectionsUpdateWorkspaceGrant(const std::string& requestId, const std::string& profileId,
                                                                          const std::string& grantId, WorkspaceGrantUpdateRequest request)
{
    const auto bridge = connectionsWebView;
    if (!bridge)
        return;
    const auto profile = connectionsGrantProfileForRequest(*bridge, requestId, profileId, request.workspaceLabel);
    if (!profile)
        return;
    const auto grant = connectionsGrantForRequest(*bridge, requestId, *profile, grantId, request.expectedRevision);
    if (!grant)
        return;
    startTask("workspace grant update",
              runProviderProfileChange(bridge, requestId, providerProfilesViewModel->updateWorkspaceGrant(*profile, *grant, std::move(request)),
                                       true));
}

} // namespace nuvlo
