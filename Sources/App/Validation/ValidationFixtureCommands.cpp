#include "App/Validation/ValidationFixtureCommands.h"

#include <filesystem>
#include <optional>

#include "App/Runtime/NuvloRuntimeProfile.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"
#include "Services/AudioProcessing/TapAggregateDevice.h"
#include "Support/UUIDText.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {

namespace {

template <class Function, class... Args>
void call(const Function& function, Args&&... args)
{
    if (function)
        function(std::forward<Args>(args)...);
}

} // namespace

std::optional<std::filesystem::path> ValidationFixtureCommands::sessionRoot()
{
    const auto* manifest = NuvloRuntimeProfile::current().manifest();
    if (!manifest)
        return std::nullopt;
    const auto path = FileURL::path(manifest->sessionRoot.buffer());
    return path ? std::optional<std::filesystem::path>(*path) : std::nullopt;
}

std::shared_ptr<ValidationFixtureCommands> ValidationFixtureCommands::make(ValidationFixtureTargets targets)
{
    return std::shared_ptr<ValidationFixtureCommands>(new ValidationFixtureCommands(std::move(targets)));
}

ValidationFixtureCommands::ValidationFixtureCommands(ValidationFixtureTargets targets)
    : targets(std::move(targets))
{
}

platform::MenuItem ValidationFixtureCommands::command(const char* title, const char* actionName,
                                                      void (ValidationFixtureCommands::*action)())
{
    platform::MenuItem item;
    item.title = title;
    item.actionName = actionName;
    // The menu keeps the commands for as long as it lives.
    item.action = [self = shared_from_this(), action] { ((*self).*action)(); };
    return item;
}

platform::MenuItem ValidationFixtureCommands::validationMenuItem()
{
    using Self = ValidationFixtureCommands;
    auto menu = platform::environment().menus->makeMenu("Validation");
    menu->addItem(command("Open Settings", "openValidationSettings:", &Self::openValidationSettings));
    menu->addItem(platform::MenuItem::separator());
    menu->addItem(command("Open Fixture Workspace", "openValidationFixtureWorkspace:", &Self::openValidationFixtureWorkspace));
    menu->addItem(command("Open Agent-Task Fixtures", "openValidationAgentTaskFixtures:", &Self::openValidationAgentTaskFixtures));
    menu->addItem(command("Open Multi-Run Agent-Task Fixture", "openValidationRunHistoryFixture:",
                          &Self::openValidationRunHistoryFixture));
    menu->addItem(command("Close Multi-Run Agent-Task Fixture", "closeValidationRunHistoryFixture:",
                          &Self::closeValidationRunHistoryFixture));
    menu->addItem(command("Assert Multi-Run Initial Focus", "assertValidationRunHistoryInitialFocus:",
                          &Self::assertValidationRunHistoryInitialFocus));
    menu->addItem(command("Focus Multi-Run Root", "focusValidationRunHistoryRoot:", &Self::focusValidationRunHistoryRoot));
    menu->addItem(command("Focus Multi-Run Middle", "focusValidationRunHistoryMiddle:", &Self::focusValidationRunHistoryMiddle));
    menu->addItem(command("Focus Multi-Run Newest", "focusValidationRunHistoryNewest:", &Self::focusValidationRunHistoryNewest));
    menu->addItem(command("Open HTML Preview Fixture", "openValidationHTMLPreviewFixture:", &Self::openValidationHTMLPreviewFixture));
    menu->addItem(command("Submit HTML Preview Feedback Fixture", "submitValidationHTMLPreviewFeedback:",
                          &Self::submitValidationHTMLPreviewFeedback));
    menu->addItem(command("Open Local Server Preview Fixture", "openValidationLocalServerPreviewFixture:",
                          &Self::openValidationLocalServerPreviewFixture));
    menu->addItem(command("Open Local Server Preview Task Fixture", "openValidationLocalServerPreviewTaskFixture:",
                          &Self::openValidationLocalServerPreviewTaskFixture));
    menu->addItem(command("Submit Local Server Preview Feedback Fixture", "submitValidationLocalServerPreviewFeedback:",
                          &Self::submitValidationLocalServerPreviewFeedback));
    menu->addItem(command("Close Local Preview Window", "closeValidationPreviewWindow:", &Self::closeValidationPreviewWindow));
    menu->addItem(command("Open Managed History Fixture", "openValidationManagedHistoryFixture:",
                          &Self::openValidationManagedHistoryFixture));
    menu->addItem(command("Close Managed History Fixture", "closeValidationManagedHistoryFixture:",
                          &Self::closeValidationManagedHistoryFixture));
    menu->addItem(command("Restore Managed History Fixture", "restoreValidationManagedHistoryFixture:",
                          &Self::restoreValidationManagedHistoryFixture));
    menu->addItem(platform::MenuItem::separator());
    menu->addItem(command("Reveal Validation Session Folder", "revealValidationSessionFolder:",
                          &Self::revealValidationSessionFolder));

    platform::MenuItem item;
    item.title = "Validation";
    item.submenu = std::move(menu);
    return item;
}

void ValidationFixtureCommands::openValidationSettings() { call(targets.showSettings); }

void ValidationFixtureCommands::openValidationFixtureWorkspace() { call(targets.openNuvloBoard); }

void ValidationFixtureCommands::openValidationAgentTaskFixtures() { call(targets.showResultWidgetForFixtures); }

void ValidationFixtureCommands::openValidationRunHistoryFixture() { call(targets.openDetachedWindow, runHistoryRoot); }

void ValidationFixtureCommands::closeValidationRunHistoryFixture() { call(targets.closeDetachedWindow, runHistoryRoot); }

void ValidationFixtureCommands::assertValidationRunHistoryInitialFocus()
{
    call(targets.requestRunState, runHistoryRoot, newUUIDText());
}

void ValidationFixtureCommands::focusRun(const char* runId) { call(targets.focusRun, runHistoryRoot, newUUIDText(), runId); }

void ValidationFixtureCommands::focusValidationRunHistoryRoot() { focusRun(runHistoryRoot); }

void ValidationFixtureCommands::focusValidationRunHistoryMiddle() { focusRun(runHistoryMiddle); }

void ValidationFixtureCommands::focusValidationRunHistoryNewest() { focusRun(runHistoryNewest); }

void ValidationFixtureCommands::openValidationHTMLPreviewFixture()
{
    const auto root = sessionRoot();
    if (!root)
        return;
    const auto document = (*root / htmlFixturePath).lexically_normal();
    if (!platform::environment().fileSystem->fileExists(document))
        return;
    call(targets.openPreviewHost, ValidationFixtureTargets::PreviewHost{.mode = "static",
                                                                        .targetUrl = FileURL::fromPath(document.string()),
                                                                        .artifactId = htmlPreviewArtifact,
                                                                        .agentTaskId = htmlPreviewTask,
                                                                        .rootTaskId = std::nullopt,
                                                                        .canonicalPath = std::nullopt,
                                                                        .sessionId = std::nullopt,
                                                                        .displayName = "report.html"});
}

void ValidationFixtureCommands::submitValidationHTMLPreviewFeedback() { call(targets.submitHTMLPreviewFeedback); }

void ValidationFixtureCommands::openValidationLocalServerPreviewFixture() { call(targets.openLocalServerPreview); }

void ValidationFixtureCommands::openValidationLocalServerPreviewTaskFixture()
{
    call(targets.showExistingAgentTask, localPreviewTask);
}

void ValidationFixtureCommands::submitValidationLocalServerPreviewFeedback() { call(targets.submitLocalServerPreviewFeedback); }

void ValidationFixtureCommands::closeValidationPreviewWindow() { call(targets.closeLastPreviewHost); }

void ValidationFixtureCommands::openValidationManagedHistoryFixture() { call(targets.showExistingAgentTask, managedHistoryTask); }

void ValidationFixtureCommands::closeValidationManagedHistoryFixture() { call(targets.dismissResultWidget); }

void ValidationFixtureCommands::restoreValidationManagedHistoryFixture() { call(targets.restoreManagedHistory, newUUIDText()); }

void ValidationFixtureCommands::revealValidationSessionFolder()
{
    if (const auto root = sessionRoot())
        platform::environment().workspace->revealInFileViewer({*root});
}

} // namespace nuvlo
