// The capture model's state as the capture page reads it, at one revision.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

namespace nuvlo {

class AgentTaskCaptureViewModel;

struct CaptureSnapshot {
    struct ReferencePathEntry {
        std::string path;
        // False when nothing exists there.
        bool isDirectory = false;
        bool operator==(const ReferencePathEntry&) const = default;
    };

    std::int64_t revision = 0;
    bool isTextEntryMode = false;
    bool isCapturing = false;
    bool hasCompleted = false;
    std::string statusMessage;
    std::vector<std::string> wordsDetected;
    bool silenceDetectionActive = false;
    double silenceRemaining = 0;
    bool useIntelligentCapture = true;
    double progressPercentage = 0;
    std::int64_t remainingSeconds = 0;
    std::optional<std::string> agentTaskHotkeyDisplay;
    std::string textPrompt;
    bool isSubmittingTextPrompt = false;
    std::optional<std::string> selectedModelId;
    std::vector<ReferencePathEntry> referencePaths;
    bool isDraggingOver = false;

    bool operator==(const CaptureSnapshot&) const = default;

    // The model now; the hot key from the shared hot-key service.
    static CaptureSnapshot from(const AgentTaskCaptureViewModel& model, bool isDraggingOver, std::int64_t revision);
    // The page's seventeen keys; an absent optional is null.
    boost::json::object jsonObject() const;
};

} // namespace nuvlo
