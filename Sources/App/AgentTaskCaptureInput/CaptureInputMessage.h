// A message of the capture panel's page, read by the rules of its protocol: a listed type with a
// missing or mistyped field becomes `unknown`, which nobody acts on.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/value.hpp>

#include "Platform/Geometry.h"
#include "Support/Windows/ModelPickerMenu.h"

namespace nuvlo {

struct CaptureInputMessage {
    enum class Type {
        captureInputReady,
        requestSnapshot,
        requestCaptureResize,
        captureHeaderExtent,
        toggleWindowCollapse,
        enterVoiceMode,
        enterTextEntryMode,
        updateTextDraft,
        submitTextPrompt,
        setSelectedModel,
        showNativeModelPicker,
        cancelCapture,
        pickReferenceFiles,
        removeReferencePath,
        openReferencePath,
        filesDropped,
        savePastedImages,
        setDraggingOver,
        showHistory,
        unknown,
    };

    Type type = Type::unknown;
    // The page's type, kept for `unknown`.
    std::string rawType;
    // requestCaptureResize.
    platform::Size size;
    // captureHeaderExtent.
    double height = 0;
    // updateTextDraft and submitTextPrompt's text, openReferencePath's path.
    std::string text;
    // submitTextPrompt, setSelectedModel; showNativeModelPicker's selected id.
    std::optional<std::string> modelId;
    // showNativeModelPicker: the options and the page's rectangle (origin top left).
    std::vector<ModelPickerOption> models;
    platform::Rect anchorRect;
    // removeReferencePath.
    std::int64_t index = 0;
    // filesDropped's paths, savePastedImages' data URLs.
    std::vector<std::string> texts;
    // toggleWindowCollapse's "collapsed", setDraggingOver's "isDraggingOver".
    bool flag = false;

    bool operator==(const CaptureInputMessage&) const = default;

    // None unless `body` is an object with a string "type".
    static std::optional<CaptureInputMessage> parse(const boost::json::value& body);
};

} // namespace nuvlo
