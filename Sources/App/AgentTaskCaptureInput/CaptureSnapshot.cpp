#include "App/AgentTaskCaptureInput/CaptureSnapshot.h"

#include <boost/json/array.hpp>

#include "App/AgentTaskCapture/AgentTaskCaptureViewModel.h"
#include "App/AppDelegate/AppDelegate.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/ValueOrNull.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/Hotkeys/HotkeyService.h"

namespace nuvlo {

CaptureSnapshot CaptureSnapshot::from(const AgentTaskCaptureViewModel& model, bool isDraggingOver, std::int64_t revision)
{
    CaptureSnapshot snapshot{
        .revision = revision,
        .isTextEntryMode = model.isTextEntryMode.get(),
        .isCapturing = model.isCapturing.get(),
        .hasCompleted = model.hasCompleted,
        .statusMessage = model.statusMessage.get(),
        .wordsDetected = model.wordsDetected.get(),
        .silenceDetectionActive = model.silenceDetectionActive.get(),
        .silenceRemaining = model.silenceRemaining.get(),
        .useIntelligentCapture = model.useIntelligentCapture.get(),
        .progressPercentage = model.progressPercentage.get(),
        .remainingSeconds = model.remainingSeconds.get(),
        .agentTaskHotkeyDisplay = std::nullopt,
        .textPrompt = model.textPrompt.get(),
        .isSubmittingTextPrompt = model.isSubmittingTextPrompt.get(),
        .selectedModelId = model.selectedAgentTaskModelId.get(),
        .referencePaths = {},
        .isDraggingOver = isDraggingOver,
    };
    const auto delegate = AppDelegate::current();
    const auto& bindings = (delegate && delegate->hotkeyService ? *delegate->hotkeyService : HotkeyService::shared()).hotkeyBindings;
    if (const auto binding = bindings.find("agentTask"); binding != bindings.end())
        snapshot.agentTaskHotkeyDisplay = binding->second.displayString();
    auto& files = *platform::environment().fileSystem;
    for (const auto& path : model.referencePaths.get()) {
        const auto status = files.status(path);
        snapshot.referencePaths.push_back({path.string(), status && status->isDirectory});
    }
    return snapshot;
}

boost::json::object CaptureSnapshot::jsonObject() const
{
    boost::json::array words;
    for (const auto& word : wordsDetected)
        words.emplace_back(word);
    boost::json::array references;
    for (const auto& entry : referencePaths)
        references.push_back(boost::json::object{{"path", entry.path}, {"isDirectory", entry.isDirectory}});
    return {
        {"revision", revision},
        {"inputModality", isTextEntryMode ? "text" : "voice"},
        {"isCapturing", isCapturing},
        {"hasCompleted", hasCompleted},
        {"statusMessage", statusMessage},
        {"wordsDetected", std::move(words)},
        {"silenceDetectionActive", silenceDetectionActive},
        {"silenceRemaining", silenceRemaining},
        {"useIntelligentCapture", useIntelligentCapture},
        {"progressPercentage", progressPercentage},
        {"remainingSeconds", remainingSeconds},
        {"agentTaskHotkeyDisplay", json::valueOrNull(agentTaskHotkeyDisplay)},
        {"textPrompt", textPrompt},
        {"isSubmittingTextPrompt", isSubmittingTextPrompt},
        {"selectedModelId", json::valueOrNull(selectedModelId)},
        {"referencePaths", std::move(references)},
        {"isDraggingOver", isDraggingOver},
    };
}

} // namespace nuvlo
