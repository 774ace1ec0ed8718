// The "Validation" menu of a validation session: its 19 commands open, close and drive windows
// against the fixtures the harness prepared, through the bound targets. Each command can be used
// any number of times, in any order. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>

#include "App/Validation/ValidationFixtureTargets.h"
#include "Platform/Menu.h"

namespace nuvlo {

class ValidationFixtureCommands : public std::enable_shared_from_this<ValidationFixtureCommands> {
public:
    static constexpr const char* runHistoryRoot = "validation-run-history-root";
    static constexpr const char* runHistoryMiddle = "validation-run-history-follow-up-1";
    static constexpr const char* runHistoryNewest = "validation-run-history-follow-up-2";
    static constexpr const char* localPreviewTask = "validation-local-preview";
    static constexpr const char* managedHistoryTask = "validation-managed-history";
    static constexpr const char* htmlPreviewArtifact = "validation-report";
    static constexpr const char* htmlPreviewTask = "validation-html-live";
    static constexpr const char* htmlFixturePath = "fixtures/documents/report.html";

    static std::shared_ptr<ValidationFixtureCommands> make(ValidationFixtureTargets targets);
    // The session root as decoded, as a path; none outside a validation session.
    static std::optional<std::filesystem::path> sessionRoot();

    // A new "Validation" item whose submenu holds the commands in their order.
    platform::MenuItem validationMenuItem();

    void openValidationSettings();
    void openValidationFixtureWorkspace();
    void openValidationAgentTaskFixtures();
    void openValidationRunHistoryFixture();
    void closeValidationRunHistoryFixture();
    void assertValidationRunHistoryInitialFocus();
    void focusValidationRunHistoryRoot();
    void focusValidationRunHistoryMiddle();
    void focusValidationRunHistoryNewest();
    void openValidationHTMLPreviewFixture();
    void submitValidationHTMLPreviewFeedback();
    void openValidationLocalServerPreviewFixture();
    void openValidationLocalServerPreviewTaskFixture();
    void submitValidationLocalServerPreviewFeedback();
    void closeValidationPreviewWindow();
    void openValidationManagedHistoryFixture();
    void closeValidationManagedHistoryFixture();
    void restoreValidationManagedHistoryFixture();
    void revealValidationSessionFolder();

    ValidationFixtureTargets targets;

private:
    explicit ValidationFixtureCommands(ValidationFixtureTargets targets);

    void focusRun(const char* runId);
    platform::MenuItem command(const char* title, const char* actionName, void (ValidationFixtureCommands::*action)());
};

} // namespace nuvlo
