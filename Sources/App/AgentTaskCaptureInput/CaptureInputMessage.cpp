#include "App/AgentTaskCaptureInput/CaptureInputMessage.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string_view>

#include <boost/json/object.hpp>

#include "Platform/FileSystem.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/NumberMember.h"
#include "Platform/JSON/StringArrayMember.h"
#include "Platform/JSON/StringMember.h"

namespace nuvlo {

namespace {

using CaptureMessageType = CaptureInputMessage::Type;
using CaptureMessageFields = bool (*)(const boost::json::object&, CaptureInputMessage&);

std::optional<bool> captureFlagMember(const boost::json::object& body, std::string_view key)
{
    const auto* value = body.if_contains(key);
    if (!value || !value->is_bool())
        return std::nullopt;
    return value->get_bool();
}

bool noCaptureFields(const boost::json::object&, CaptureInputMessage&) { return true; }

bool captureResizeFields(const boost::json::object& body, CaptureInputMessage& message)
{
    const auto width = json::numberMember(body, "width");
    const auto height = json::numberMember(body, "height");
    if (!width || !height)
        return false;
    message.size = {*width, *height};
    return true;
}

bool captureHeaderFields(const boost::json::object& body, CaptureInputMessage& message)
{
    const auto height = json::numberMember(body, "height");
    if (!height || !std::isfinite(*height) || *height <= 0)
        return false;
    message.height = *height;
    return true;
}

bool captureFlagFields(const boost::json::object& body, CaptureInputMessage& message, std::string_view key)
{
    const auto flag = captureFlagMember(body, key);
    message.flag = flag.value_or(false);
    return flag.has_value();
}

bool captureCollapseFields(const boost::json::object& body, CaptureInputMessage& message)
{
    return captureFlagFields(body, message, "collapsed");
}

bool captureDraggingFields(const boost::json::object& body, CaptureInputMessage& message)
{
    return captureFlagFields(body, message, "isDraggingOver");
}

bool captureTextFields(const boost::json::object& body, CaptureInputMessage& message, std::string_view key)
{
    auto text = json::stringMember(body, key);
    if (!text)
        return false;
    message.text = std::move(*text);
    return true;
}

bool captureDraftFields(const boost::json::object& body, CaptureInputMessage& message)
{
    return captureTextFields(body, message, "text");
}

// A path holding a NUL names no file: the system would read a shorter name than the page shows.
bool capturePathFields(const boost::json::object& body, CaptureInputMessage& message)
{
    return captureTextFields(body, message, "path") && !platform::holdsNUL(message.text);
}

bool captureSubmitFields(const boost::json::object& body, CaptureInputMessage& message)
{
    if (!captureTextFields(body, message, "text"))
        return false;
    message.modelId = json::stringMember(body, "modelId");
    return true;
}

bool captureSelectedModelFields(const boost::json::object& body, CaptureInputMessage& message)
{
    const auto* value = body.if_contains("modelId");
    if (!value)
        return false;
    if (value->is_null())
        return true;
    if (!value->is_string() || value->get_string().empty())
        return false;
    message.modelId = std::string(value->get_string());
    return true;
}

std::optional<ModelPickerOption> capturePickerOption(const boost::json::value& element)
{
    if (!element.is_object())
        return std::nullopt;
    const auto& object = element.get_object();
    auto id = json::stringMember(object, "id");
    auto name = json::stringMember(object, "displayName");
    auto category = json::stringMember(object, "category");
    if (!id || id->empty() || !name || name->empty() || !category ||
        (*category != "local" && *category != "api" && *category != "custom"))
        return std::nullopt;
    return ModelPickerOption{std::move(*id), std::move(*name), std::move(*category)};
}

bool capturePickerFields(const boost::json::object& body, CaptureInputMessage& message)
{
    const auto* models = body.if_contains("models");
    const auto* selected = body.if_contains("selectedModelId");
    const auto* anchor = body.if_contains("anchorRect");
    if (!models || !models->is_array() || models->get_array().empty() || !selected ||
        !(selected->is_null() || selected->is_string()) || !anchor || !anchor->is_object())
        return false;
    for (const auto& element : models->get_array()) {
        auto option = capturePickerOption(element);
        if (!option)
            return false;
        message.models.push_back(std::move(*option));
    }
    if (selected->is_string())
        message.modelId = std::string(selected->get_string());
    const auto& rect = anchor->get_object();
    const auto x = json::numberMember(rect, "x");
    const auto y = json::numberMember(rect, "y");
    const auto width = json::numberMember(rect, "width");
    const auto height = json::numberMember(rect, "height");
    if (!x || !y || !width || !height)
        return false;
    message.anchorRect = {{*x, *y}, {*width, *height}};
    return true;
}

bool captureIndexFields(const boost::json::object& body, CaptureInputMessage& message)
{
    const auto index = json::integerMember<std::int64_t>(body, "index");
    if (!index)
        return false;
    message.index = *index;
    return true;
}

bool captureTextsFields(const boost::json::object& body, CaptureInputMessage& message, std::string_view key)
{
    auto texts = json::stringArrayMember(body, key);
    if (!texts)
        return false;
    message.texts = std::move(*texts);
    return true;
}

bool captureDroppedFields(const boost::json::object& body, CaptureInputMessage& message)
{
    return captureTextsFields(body, message, "paths") &&
           std::ranges::none_of(message.texts, [](const std::string& path) { return platform::holdsNUL(path); });
}

bool capturePastedFields(const boost::json::object& body, CaptureInputMessage& message)
{
    return captureTextsFields(body, message, "dataUrls");
}

const std::map<std::string, std::pair<CaptureMessageType, CaptureMessageFields>, std::less<>>& captureMessageTable()
{
    static const std::map<std::string, std::pair<CaptureMessageType, CaptureMessageFields>, std::less<>> table{
        {"captureInputReady", {CaptureMessageType::captureInputReady, noCaptureFields}},
        {"requestSnapshot", {CaptureMessageType::requestSnapshot, noCaptureFields}},
        {"requestCaptureResize", {CaptureMessageType::requestCaptureResize, captureResizeFields}},
        {"captureHeaderExtent", {CaptureMessageType::captureHeaderExtent, captureHeaderFields}},
        {"toggleWindowCollapse", {CaptureMessageType::toggleWindowCollapse, captureCollapseFields}},
        {"enterVoiceMode", {CaptureMessageType::enterVoiceMode, noCaptureFields}},
        {"enterTextEntryMode", {CaptureMessageType::enterTextEntryMode, noCaptureFields}},
        {"updateTextDraft", {CaptureMessageType::updateTextDraft, captureDraftFields}},
        {"submitTextPrompt", {CaptureMessageType::submitTextPrompt, captureSubmitFields}},
        {"setSelectedModel", {CaptureMessageType::setSelectedModel, captureSelectedModelFields}},
        {"showNativeModelPicker", {CaptureMessageType::showNativeModelPicker, capturePickerFields}},
        {"cancelCapture", {CaptureMessageType::cancelCapture, noCaptureFields}},
        {"pickReferenceFiles", {CaptureMessageType::pickReferenceFiles, noCaptureFields}},
        {"removeReferencePath", {CaptureMessageType::removeReferencePath, captureIndexFields}},
        {"openReferencePath", {CaptureMessageType::openReferencePath, capturePathFields}},
        {"filesDropped", {CaptureMessageType::filesDropped, captureDroppedFields}},
        {"savePastedImages", {CaptureMessageType::savePastedImages, capturePastedFields}},
        {"setDraggingOver", {CaptureMessageType::setDraggingOver, captureDraggingFields}},
        {"showHistory", {CaptureMessageType::showHistory, noCaptureFields}},
    };
    return table;
}

} // namespace

std::optional<CaptureInputMessage> CaptureInputMessage::parse(const boost::json::value& body)
{
    if (!body.is_object())
        return std::nullopt;
    const auto& object = body.get_object();
    auto type = json::stringMember(object, "type");
    if (!type)
        return std::nullopt;
    CaptureInputMessage unknown;
    unknown.rawType = *type;
    const auto& table = captureMessageTable();
    const auto entry = table.find(*type);
    auto message = unknown;
    if (entry == table.end() || !entry->second.second(object, message))
        return unknown;
    message.type = entry->second.first;
    return message;
}

} // namespace nuvlo
