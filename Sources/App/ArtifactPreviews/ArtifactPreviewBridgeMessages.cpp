#include "App/ArtifactPreviews/ArtifactPreviewBridgeMessages.h"

#include <cmath>

#include <boost/json/array.hpp>

#include "App/ArtifactPreviews/AgentTaskFilePreviewWindowController.h"
#include "App/ArtifactPreviews/AgentTaskLocalWebPreviewWindowController.h"
#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "App/OpenPolicy/BridgeOpenPolicy.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/NumberMember.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Workspace.h"
#include "Support/FilePathUtility.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo {

namespace {

std::optional<std::string> previewNonEmptyText(const boost::json::object& body, const char* key)
{
    auto text = json::stringMember(body, key);
    return text && !text->empty() ? text : std::nullopt;
}

std::optional<std::string> previewRequestId(const boost::json::object& body)
{
    auto text = previewNonEmptyText(body, "requestId");
    return text && text->size() <= ArtifactPreviewBridgeMessages::requestIdLimit ? text : std::nullopt;
}

std::optional<double> previewFiniteNumber(const boost::json::object& body, const char* key, bool positive)
{
    const auto number = json::numberMember(body, key);
    if (!number || !std::isfinite(*number) || (positive && !(*number > 0)))
        return std::nullopt;
    return number;
}

std::optional<std::string> previewResolvedPath(const boost::json::object& body, const char* key)
{
    const auto text = json::stringMember(body, key);
    return text ? FilePathUtility::resolveBridgeArtifactPath(*text) : std::nullopt;
}

platform::FileSystem& previewFiles() { return *platform::environment().fileSystem; }
platform::Workspace& previewWorkspace() { return *platform::environment().workspace; }

} // namespace

ArtifactPreviewBridgeMessages::ArtifactPreviewBridgeMessages(std::function<AgentTaskResultPageServices::FilePreviews*()> previews,
                                                             LocalPreviewFileSchemeHandler& inlinePreviews,
                                                             AgentTaskResultPageServices::EmitPageEvent emit,
                                                             bool takesTaskPaths)
    : previews_(std::move(previews))
    , inlinePreviews_(inlinePreviews)
    , emit_(std::move(emit))
    , takesTaskPaths_(takesTaskPaths)
{
}

bool ArtifactPreviewBridgeMessages::handle(std::string_view type, const boost::json::object& body)
{
    return handlePreview(type, body) || handleOpen(type, body);
}

bool ArtifactPreviewBridgeMessages::handlePreview(std::string_view type, const boost::json::object& body)
{
    auto* previews = previews_ ? previews_() : nullptr;
    if (type == "previewFile") {
        const auto requestId = previewRequestId(body);
        if (!requestId || !previews)
            return true;
        if (const auto path = previewResolvedPath(body, "path")) {
            inlinePreviews_.grantFolderOf(*path);
            previews->handleFilePreviewRequest(*requestId, *path);
        } else {
            previews->rejectFilePreviewRequest(*requestId, json::stringMember(body, "path"));
        }
    } else if (type == "checkFilePreviewAvailability") {
        const auto requestId = previewRequestId(body);
        const auto* paths = body.if_contains("paths");
        if (requestId && paths && paths->is_array())
            checkFilePreviewAvailability(*requestId, paths->get_array());
    } else if (type == "setInlineNativePreviewFrame") {
        const auto requestId = previewNonEmptyText(body, "requestId");
        const auto* frame = body.if_contains("frame");
        if (!requestId || !frame || !frame->is_object() || !previews)
            return true;
        const auto& box = frame->get_object();
        const auto left = previewFiniteNumber(box, "left", false);
        const auto top = previewFiniteNumber(box, "top", false);
        const auto width = previewFiniteNumber(box, "width", true);
        const auto height = previewFiniteNumber(box, "height", true);
        const auto viewportWidth = previewFiniteNumber(box, "viewportWidth", true);
        const auto viewportHeight = previewFiniteNumber(box, "viewportHeight", true);
        if (!left || !top || !width || !height || !viewportWidth || !viewportHeight)
            return true;
        if (const auto placed =
                previews->inlineNativePreviewFrame(*left, *top, *width, *height, *viewportWidth, *viewportHeight))
            previews->presentInlinePDFPreview(*requestId, *placed);
    } else if (type == "hideInlineNativePreview" || type == "clearFilePreview" || type == "clearInlineNativePreview") {
        const auto requestId = previewNonEmptyText(body, "requestId");
        if (!requestId || !previews)
            return true;
        if (type == "hideInlineNativePreview")
            previews->hideInlineNativePreview(*requestId);
        else if (type == "clearFilePreview")
            previews->clearActiveFilePreview(*requestId);
        else
            previews->clearInlineNativePreview(*requestId);
    } else {
        return false;
    }
    return true;
}

bool ArtifactPreviewBridgeMessages::handleOpen(std::string_view type, const boost::json::object& body)
{
    if (type == "openFile") {
        if (const auto path = previewResolvedPath(body, "path"))
            BridgeOpenPolicy::openLocalFile(FileURL::fromPath(*path), previewWorkspace(), previewFiles());
    } else if (type == "openContainingFolder") {
        if (const auto path = previewResolvedPath(body, "path"))
            previewWorkspace().revealInFileViewer({*path});
    } else if (type == "openFilePreviewWindow") {
        if (auto path = previewResolvedPath(body, "path"))
            AgentTaskFilePreviewWindowController::shared().open(std::move(*path), json::stringMember(body, "agentTaskId"),
                                                                json::stringMember(body, "rootTaskId"));
    } else if (type == "openLocalWebPreview") {
        auto mode = json::stringMember(body, "mode");
        auto target = json::stringMember(body, "targetUrl");
        auto artifact = json::stringMember(body, "artifactId");
        auto task = json::stringMember(body, "agentTaskId");
        if (!mode || !target || !artifact || !task)
            return true;
        const auto taskPath = [&](const char* key) {
            return takesTaskPaths_ ? json::stringMember(body, key) : std::nullopt;
        };
        AgentTaskLocalWebPreviewWindowController::shared().openHost(
            {*mode, *target, *artifact, *task, taskPath("rootTaskId"), taskPath("canonicalPath"),
             json::stringMember(body, "sessionId"), json::stringMember(body, "displayName")});
    } else {
        return false;
    }
    return true;
}

void ArtifactPreviewBridgeMessages::checkFilePreviewAvailability(const std::string& requestId,
                                                                 const boost::json::array& paths)
{
    if (paths.size() > availabilityLimit)
        return;
    boost::json::array available;
    for (const auto& path : paths) {
        if (!path.is_string())
            return;
        const auto resolved = FilePathUtility::resolveBridgeArtifactPath(path.get_string());
        const auto status = resolved ? previewFiles().status(*resolved) : std::nullopt;
        if (status && !status->isDirectory) {
            available.push_back(path);
            inlinePreviews_.grantFolderOf(*resolved);
        }
    }
    if (emit_)
        emit_("onFilePreviewAvailability",
              boost::json::object{{"requestId", requestId}, {"availablePaths", std::move(available)}});
}

} // namespace nuvlo
