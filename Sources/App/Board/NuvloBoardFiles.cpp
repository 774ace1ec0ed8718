#include "App/Board/NuvloBoardFiles.h"

#include <variant>

#include <fmt/format.h>

#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "App/Board/NuvloBoardWebView.h"
#include "Platform/FilePanels.h"
#include "Platform/JSON/StringMember.h"
#include "Platform/Runtime/Cancellation.h"
#include "Support/Logging/DevLogger.h"
#include "Support/TextChecks.h"
#include "Support/WorkspaceDirectoryCanonicalizer.h"
#include "Support/Windows/FilePanelPresentation.h"

namespace nuvlo {

namespace {

using Target = NuvloBoardFileDropTarget;

struct BoardDropTargetName {
    Target target;
    const char* raw;
    const char* filesEvent;
};

constexpr BoardDropTargetName boardDropTargets[] = {
    {Target::home, "home", "onFilesPicked"},
    {Target::conversation, "conversation", "onConversationFilesPicked"},
    {Target::todoWorkspace, "todoWorkspace", "onTodoWorkspaceFilesPicked"},
    {Target::todoReference, "todoReference", "onTodoReferenceFilesPicked"},
};

const BoardDropTargetName& boardDropTargetName(Target target)
{
    for (const auto& name : boardDropTargets)
        if (name.target == target)
            return name;
    return boardDropTargets[0];
}

// The texts of a list, or none when it is missing or holds anything else.
std::optional<std::vector<std::string>> boardTextList(const boost::json::object& body, const char* key)
{
    const auto* list = body.if_contains(key);
    if (!list || !list->is_array())
        return std::nullopt;
    std::vector<std::string> texts;
    for (const auto& item : list->get_array()) {
        if (!item.is_string())
            return std::nullopt;
        texts.emplace_back(item.get_string());
    }
    return texts;
}

} // namespace

std::optional<NuvloBoardFileDropTarget> NuvloBoardFiles::dropTarget(std::string_view raw)
{
    for (const auto& name : boardDropTargets)
        if (raw == name.raw)
            return name.target;
    return std::nullopt;
}

NuvloBoardFiles::NuvloBoardFiles(NuvloBoardWebView& board)
    : board_(board)
{
}

bool NuvloBoardFiles::handle(std::string_view type, const boost::json::object& body)
{
    if (type == "pickHomeFiles") {
        pickFiles(Target::home, true, "Attach Files or Folders");
    } else if (type == "pickConversationFiles") {
        pickFiles(Target::conversation, false, "Attach Files");
    } else if (type == "pickTodoWorkspaceFiles") {
        pickFiles(Target::todoWorkspace, true, "Attach Files or Folders");
    } else if (type == "pickTodoReferenceFiles") {
        pickFiles(Target::todoReference, true, "Attach Files or Folders to To-Do");
    } else if (type == "pickWorkspaceDirectory") {
        const auto requestId = json::stringMember(body, "requestId");
        if (requestId && !isBlank(*requestId))
            pickWorkspaceDirectory(*requestId);
    } else if (type == "setBoardFileDropTarget") {
        const auto target = json::stringMember(body, "target");
        armed_ = target ? dropTarget(*target) : std::nullopt;
    } else if (type == "savePastedImages") {
        savePastedImages(body);
    } else if (type == "saveConversationPastedImages") {
        saveConversationPastedImages(body);
    } else {
        return false;
    }
    return true;
}

void NuvloBoardFiles::pickFiles(Target target, bool foldersSelectable, const char* title)
{
    auto panel = FilePanelPresentation::makeAttachmentPicker();
    panel->setCanChooseDirectories(foldersSelectable);
    panel->setCanCreateDirectories(false);
    panel->setTitle(title);
    std::weak_ptr<NuvloBoardWebView> weak = board_.weak_from_this();
    FilePanelPresentation::beginChoosingPaths(panel, [weak, target](std::vector<std::string> paths) {
        auto board = weak.lock();
        if (board && !paths.empty())
            board->files().handFiles(target, paths);
    });
}

void NuvloBoardFiles::pickWorkspaceDirectory(const std::string& requestId)
{
    auto panel = FilePanelPresentation::makeAttachmentPicker();
    panel->setAllowsMultipleSelection(false);
    panel->setCanChooseFiles(false);
    panel->setCanChooseDirectories(true);
    panel->setCanCreateDirectories(false);
    panel->setTitle("Choose Workspace Folder");
    std::weak_ptr<NuvloBoardWebView> weak = board_.weak_from_this();
    std::weak_ptr<platform::OpenPanel> weakPanel = panel;
    FilePanelPresentation::beginAboveFloatingWindows(*panel, [weak, weakPanel, requestId](platform::ModalResponse response) {
        auto board = weak.lock();
        auto shown = weakPanel.lock();
        if (!board || !shown)
            return;
        const auto urls = response == platform::modalResponseOK ? shown->urls() : std::vector<std::string>();
        boost::json::object payload{{"requestId", requestId}};
        if (urls.empty()) {
            payload["status"] = "canceled";
        } else {
            const auto outcome = WorkspaceDirectoryCanonicalizer::canonicalize(urls.front());
            if (const auto* path = std::get_if<std::string>(&outcome)) {
                payload["status"] = "selected";
                payload["path"] = *path;
            } else {
                payload["status"] = "error";
                payload["message"] = WorkspaceDirectoryCanonicalizer::message(
                    std::get<WorkspaceDirectoryCanonicalizer::Failure>(outcome));
            }
        }
        board->emitBridgeCallback("onWorkspaceDirectoryPicked", payload);
    });
}

void NuvloBoardFiles::filesDropped(const std::vector<std::string>& paths)
{
    const auto target = std::exchange(armed_, std::nullopt);
    if (!target) {
        DevLogger::shared().warning("[NuvloBoardWebView] Ignored file drop without an armed composer target",
                                    NuvloBoardWebView::logContext);
        return;
    }
    handFiles(*target, paths);
}

void NuvloBoardFiles::savePastedImages(const boost::json::object& body)
{
    const auto raw = json::stringMember(body, "target");
    const auto target = raw ? dropTarget(*raw) : std::nullopt;
    if (!target || *target == Target::conversation) {
        DevLogger::shared().warning("[NuvloBoardWebView] Ignored pasted images without a valid target",
                                    NuvloBoardWebView::logContext);
        return;
    }
    auto dataURLs = boardTextList(body, "dataUrls").value_or(std::vector<std::string>());
    writePastedImages(std::move(dataURLs), "board_paste", *target, "onPastedImagesFailed", {{"target", *raw}});
}

void NuvloBoardFiles::saveConversationPastedImages(const boost::json::object& body)
{
    auto dataURLs = boardTextList(body, "dataUrls");
    if (!dataURLs || dataURLs->empty() || dataURLs->size() > maximumPastedImageCount) {
        board_.emitBridgeCallback("onConversationAttachmentError",
                                  {{"message", fmt::format("Paste at most {} images at once.", maximumPastedImageCount)}});
        return;
    }
    // The writer checks each image as the conversation needs: base64 data, at most 20 MiB decoded.
    writePastedImages(std::move(*dataURLs), "conversation_paste", Target::conversation, "onConversationAttachmentError", {});
}

void NuvloBoardFiles::writePastedImages(std::vector<std::string> dataURLs, const char* filenamePrefix, Target target,
                                        const char* failureEvent, boost::json::object failure)
{
    const auto& write = AgentTaskResultPageServices::installed().writePastedImages;
    if (!write)
        return;
    board_.tasks().spawn("save pasted images",
                         handPastedImages(board_.weak_from_this(), write(std::move(dataURLs), filenamePrefix), target,
                                          failureEvent, std::move(failure)));
}

boost::asio::awaitable<void> NuvloBoardFiles::handPastedImages(
    std::weak_ptr<NuvloBoardWebView> weak, boost::asio::awaitable<std::vector<std::filesystem::path>> writing,
    Target target, std::string failureEvent, boost::json::object failure)
{
    std::vector<std::string> paths;
    std::optional<std::string> message;
    try {
        const auto files = co_await std::move(writing);
        for (const auto& file : files)
            paths.push_back(file.string());
    } catch (const std::exception& error) {
        if (runtime::isCancellation(std::current_exception()))
            throw;
        message = error.what();
    }
    auto board = weak.lock();
    if (!board)
        co_return;
    if (message) {
        failure["message"] = *message;
        board->emitBridgeCallback(failureEvent, std::move(failure));
    } else if (!paths.empty()) {
        board->files().handFiles(target, paths);
    }
}

void NuvloBoardFiles::handFiles(Target target, const std::vector<std::string>& paths)
{
    boost::json::array list;
    for (const auto& path : paths) {
        board_.inlinePreviews().grantFolderOf(path);
        list.emplace_back(path);
    }
    board_.emitBridgeCallback(boardDropTargetName(target).filesEvent, {{"paths", std::move(list)}});
}

} // namespace nuvlo
