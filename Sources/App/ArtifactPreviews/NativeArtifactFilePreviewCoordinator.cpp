#include "App/ArtifactPreviews/NativeArtifactFilePreviewCoordinator.h"

#include <array>
#include <cmath>
#include <limits>

#include "App/ArtifactPreviews/AgentTaskNativePDFPreview.h"
#include "App/ArtifactPreviews/FilePreviewKindResolver.h"
#include "App/ArtifactPreviews/LocalPreviewFileSchemeHandler.h"
#include "Platform/FileSystem.h"
#include "Platform/PlatformEnvironment.h"
#include "Support/FilePathUtility.h"
#include "Support/TextChecks.h"
#include "Support/WebView/TrustedPageFrame.h"

namespace nuvlo {

namespace {

constexpr std::size_t kPreviewedPDFSizeLimit = std::numeric_limits<std::size_t>::max() / 2;

std::string previewFileName(const std::filesystem::path& file)
{
    const auto name = file.filename().string();
    return name.empty() ? "File" : name;
}

boost::json::object previewPayload(const std::string& requestId, const std::string& path, const std::string& name,
                                   const std::string& kind)
{
    return {{"requestId", requestId}, {"path", path}, {"name", name}, {"kind", kind}};
}

std::optional<std::string> previewMessageText(const boost::json::object& body, const char* key)
{
    const auto* value = body.if_contains(key);
    if (!value || !value->is_string())
        return std::nullopt;
    return std::string(value->as_string());
}

std::optional<double> previewMessageNumber(const boost::json::object& frame, const char* key)
{
    const auto* value = frame.if_contains(key);
    if (!value || !value->is_number())
        return std::nullopt;
    return value->to_number<double>();
}

bool isWatchedPreviewKind(const std::string& kind)
{
    return kind == "markdown" || kind == "text" || kind == "code" || kind == "htmlSource" || kind == "image";
}

} // namespace

NativeArtifactFilePreviewCoordinator::NativeArtifactFilePreviewCoordinator(Emit emit, HostView hostView, Surface surface)
    : emit_(std::move(emit))
    , hostView_(std::move(hostView))
    , surface_(surface)
    , files_(platform::environment().fileSystem)
    , pdfs_(platform::environment().pdfDocuments)
{
}

bool NativeArtifactFilePreviewCoordinator::handlePageMessage(const platform::ScriptMessage& message,
                                                             std::string_view trustedRoot,
                                                             LocalPreviewFileSchemeHandler* inlinePreviews)
{
    const auto* body = message.body.if_object();
    const auto type = body ? previewMessageText(*body, "type") : std::nullopt;
    if (!type || (*type != "previewFile" && *type != "setInlineNativePreviewFrame" && *type != "hideInlineNativePreview" &&
                  *type != "clearFilePreview" && *type != "clearInlineNativePreview"))
        return false;
    const auto requestId = previewMessageText(*body, "requestId");
    if (!TrustedPageFrame::isTrustedMainFrame(message, trustedRoot) || !requestId)
        return true;

    if (*type == "previewFile") {
        const auto path = previewMessageText(*body, "path");
        const auto resolved = path ? FilePathUtility::resolveBridgeArtifactPath(*path) : std::nullopt;
        if (!resolved) {
            rejectFilePreviewRequest(*requestId, path);
            return true;
        }
        if (inlinePreviews)
            inlinePreviews->grantFolderOf(FilePathUtility::convertToUnixPath(*resolved));
        handleFilePreviewRequest(*requestId, *resolved);
    } else if (*type == "setInlineNativePreviewFrame") {
        const auto* frame = body->if_contains("frame");
        if (!frame || !frame->is_object())
            return true;
        std::array<double, 6> values{};
        const std::array<const char*, 6> keys{"left", "top", "width", "height", "viewportWidth", "viewportHeight"};
        for (std::size_t i = 0; i < keys.size(); ++i) {
            const auto value = previewMessageNumber(frame->as_object(), keys[i]);
            if (!value)
                return true;
            values[i] = *value;
        }
        if (const auto mapped = inlineNativePreviewFrame(values[0], values[1], values[2], values[3], values[4], values[5]))
            presentInlinePDFPreview(*requestId, *mapped);
    } else if (*type == "hideInlineNativePreview") {
        hideInlineNativePreview(*requestId);
    } else if (*type == "clearFilePreview") {
        clearActiveFilePreview(*requestId);
    } else {
        clearInlineNativePreview(*requestId);
    }
    return true;
}

void NativeArtifactFilePreviewCoordinator::emitFailure(const std::string& requestId, const std::string& path,
                                                       const std::string& name, const std::string& message,
                                                       const std::string& kind)
{
    auto payload = previewPayload(requestId, path, name, kind);
    payload["error"] = message;
    emit_("onFilePreviewReady", std::move(payload));
}

std::shared_ptr<platform::PDFDocument> NativeArtifactFilePreviewCoordinator::openPDF(const std::filesystem::path& file) const
{
    auto bytes = files_->readRegularFile(file, kPreviewedPDFSizeLimit);
    if (!bytes)
        return nullptr;
    return pdfs_->open(std::move(bytes.value().bytes));
}

std::optional<std::string> NativeArtifactFilePreviewCoordinator::readText(const std::filesystem::path& file) const
{
    auto bytes = files_->readRegularFile(file, maximumTextBytes);
    if (!bytes || !isValidUTF8(bytes.value().bytes))
        return std::nullopt;
    return std::move(bytes.value().bytes);
}

void NativeArtifactFilePreviewCoordinator::handleFilePreviewRequest(const std::string& requestId, const std::string& path)
{
    clearCurrentFilePreview();
    const std::filesystem::path file = FilePathUtility::convertToUnixPath(path);
    const auto filePath = file.string();
    const auto name = previewFileName(file);
    auto kind = FilePreviewKindResolver::kind(FilePreviewKindResolver::extension(file));

    const auto status = files_->status(file);
    if (!status)
        return emitFailure(requestId, filePath, name, "The file could not be found.");
    if (status->isDirectory)
        return emitFailure(requestId, filePath, name, "Folders cannot be previewed here.");

    if (kind == "pdf") {
        auto document = openPDF(file);
        if (!document)
            return emitFailure(requestId, filePath, name, "This PDF could not be opened for preview.");
        prepareInlinePDFPreview(requestId, file, std::move(document));
        emit_("onFilePreviewReady", previewPayload(requestId, filePath, name, kind));
        return;
    }
    if (kind == "image") {
        auto dataURL = FilePreviewKindResolver::imageDataURL(*files_, file);
        if (const auto* error = std::get_if<FilePreviewImageError>(&dataURL))
            return emitFailure(requestId, filePath, name, FilePreviewKindResolver::message(*error));
        auto payload = previewPayload(requestId, filePath, name, kind);
        payload["dataUrl"] = std::get<std::string>(dataURL);
        emit_("onFilePreviewReady", std::move(payload));
        startTextPreviewObservation(requestId, file, kind);
        return;
    }
    const bool inWindow = surface_ == Surface::window;
    if (status->size > static_cast<std::int64_t>(maximumTextBytes))
        return emitFailure(requestId, filePath, name,
                           inWindow ? "This file is too large to preview in the window."
                                    : "This file is too large to preview in the widget.");
    if (inWindow && kind == "unsupported")
        return emitFailure(requestId, filePath, name, "This file type is not supported by the in-app preview.");
    auto content = readText(file);
    if (!content)
        return emitFailure(requestId, filePath, name, "The file could not be read as UTF-8 text.",
                           inWindow ? kind : "unsupported");
    // In a result page any file that is valid UTF-8 is shown as text.
    if (kind == "unsupported")
        kind = "text";
    auto payload = previewPayload(requestId, filePath, name, kind);
    payload["content"] = std::move(*content);
    emit_("onFilePreviewReady", std::move(payload));
    startTextPreviewObservation(requestId, file, kind);
}

void NativeArtifactFilePreviewCoordinator::rejectFilePreviewRequest(const std::string& requestId,
                                                                    const std::optional<std::string>& path)
{
    clearCurrentFilePreview();
    const auto given = path.value_or("");
    emitFailure(requestId, given, previewFileName(std::filesystem::path(given)), "The file path is invalid.");
}

void NativeArtifactFilePreviewCoordinator::startTextPreviewObservation(const std::string& requestId,
                                                                       const std::filesystem::path& file,
                                                                       const std::string& kind)
{
    if (surface_ == Surface::resultPage && !isWatchedPreviewKind(kind))
        return;
    clearCurrentFilePreview();
    watch(requestId, file, kind);
}

void NativeArtifactFilePreviewCoordinator::prepareInlinePDFPreview(const std::string& requestId,
                                                                   const std::filesystem::path& file,
                                                                   std::shared_ptr<platform::PDFDocument> document)
{
    clearCurrentFilePreview();
    activeInlinePDFRequestId_ = requestId;
    pendingInlinePDFPreviews_[requestId] = std::move(document);
    watch(requestId, file, "pdf");
}

void NativeArtifactFilePreviewCoordinator::watch(const std::string& requestId, const std::filesystem::path& file,
                                                 const std::string& kind)
{
    activeRequestId_ = requestId;
    activeFile_ = file;
    activeKind_ = kind;
    activeRevision_ = AgentTaskPreviewFileRevision::of(*files_, file);
    activeObserver_ = AgentTaskPreviewFileObserver::make(file, [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->reloadActiveFilePreviewIfChanged();
    });
}

void NativeArtifactFilePreviewCoordinator::reloadActiveFilePreviewIfChanged()
{
    if (!activeRequestId_ || !activeFile_ || !activeKind_)
        return;
    const auto current = AgentTaskPreviewFileRevision::of(*files_, *activeFile_);
    if (!current || (activeRevision_ && *activeRevision_ == *current))
        return;

    const auto& kind = *activeKind_;
    const auto path = activeFile_->string();
    auto payload = previewPayload(*activeRequestId_, path, previewFileName(*activeFile_), kind);
    std::shared_ptr<platform::PDFDocument> document;
    if (kind == "pdf") {
        document = openPDF(*activeFile_);
        if (!document || document->pageCount() < 1)
            return;
    } else if (kind == "image") {
        auto dataURL = FilePreviewKindResolver::imageDataURL(*files_, *activeFile_);
        if (!std::holds_alternative<std::string>(dataURL))
            return;
        payload["dataUrl"] = std::move(std::get<std::string>(dataURL));
    } else {
        // The first request's limit holds here too: a log that grows to gigabytes is not read whole
        // at each change; the page keeps its last content.
        auto content = readText(*activeFile_);
        if (!content)
            return;
        payload["content"] = std::move(*content);
    }
    // Changed while it was read: the next notice tries again.
    if (AgentTaskPreviewFileRevision::of(*files_, *activeFile_) != current)
        return;

    if (document) {
        pendingInlinePDFPreviews_[*activeRequestId_] = document;
        if (overlay_)
            overlay_->replaceDocument(document);
    }
    activeRevision_ = current;
    emit_("onFilePreviewUpdated", std::move(payload));
}

std::optional<platform::Rect> NativeArtifactFilePreviewCoordinator::inlineNativePreviewFrame(double left, double top,
                                                                                           double width, double height,
                                                                                           double viewportWidth,
                                                                                           double viewportHeight) const
{
    const auto host = hostView_ ? hostView_() : nullptr;
    if (!host)
        return std::nullopt;
    const auto bounds = host->bounds();
    for (const double value : {left, top, width, height, viewportWidth, viewportHeight})
        if (!std::isfinite(value))
            return std::nullopt;
    if (!(width > 0 && height > 0 && viewportWidth > 0 && viewportHeight > 0 && viewportWidth <= bounds.size.width &&
          viewportHeight <= bounds.size.height))
        return std::nullopt;
    const auto scaleX = bounds.size.width / viewportWidth;
    const auto scaleY = bounds.size.height / viewportHeight;
    if (!(std::isfinite(scaleX) && std::isfinite(scaleY) && scaleX > 0 && scaleY > 0))
        return std::nullopt;
    const auto y = host->isFlipped() ? top * scaleY : bounds.size.height - (top + height) * scaleY;
    return platform::Rect{{left * scaleX, y}, {width * scaleX, height * scaleY}};
}

void NativeArtifactFilePreviewCoordinator::presentInlinePDFPreview(const std::string& requestId, const platform::Rect& frame)
{
    if (activeInlinePDFRequestId_ != requestId)
        return;
    const auto pending = pendingInlinePDFPreviews_.find(requestId);
    if (pending == pendingInlinePDFPreviews_.end())
        return;
    if (!overlay_)
        overlay_ = std::make_unique<AgentTaskNativePreviewOverlay>(hostView_ ? hostView_() : nullptr);
    if (overlay_->mountedView())
        overlay_->update(frame);
    else
        overlay_->present(makePDFView(pending->second), frame);
}

std::shared_ptr<platform::PDFView> NativeArtifactFilePreviewCoordinator::makePDFView(std::shared_ptr<platform::PDFDocument> document) const
{
    if (surface_ == Surface::resultPage)
        return AgentTaskNativePDFPreview::makeView(std::move(document), 0);
    // The window's page draws the header above it; only the corners on the window's edge are round.
    auto view = AgentTaskNativePDFPreview::makeView(std::move(document), 16);
    view->layer().maskedCorners = {.minXMinY = true, .maxXMinY = true, .minXMaxY = false, .maxXMaxY = false};
    return view;
}

void NativeArtifactFilePreviewCoordinator::hideInlineNativePreview(const std::string& requestId)
{
    if (activeInlinePDFRequestId_ == requestId && overlay_)
        overlay_->hide();
}

void NativeArtifactFilePreviewCoordinator::clearCurrentFilePreview()
{
    if (activeRequestId_)
        clearActiveFilePreview(*activeRequestId_);
    else
        clearInlineNativePreview(std::nullopt);
}

void NativeArtifactFilePreviewCoordinator::clearActiveFilePreview(const std::string& requestId)
{
    if (activeRequestId_ != requestId)
        return;
    const bool wasInlinePDF = activeInlinePDFRequestId_ == requestId;
    if (activeObserver_)
        activeObserver_->stop();
    activeObserver_.reset();
    activeRequestId_.reset();
    activeFile_.reset();
    activeKind_.reset();
    activeRevision_.reset();
    if (wasInlinePDF)
        clearInlineNativePreview(requestId);
}

void NativeArtifactFilePreviewCoordinator::clearInlineNativePreview(const std::optional<std::string>& requestId)
{
    if (requestId && activeInlinePDFRequestId_ != *requestId)
        return;
    if (overlay_)
        overlay_->hide();
    overlay_.reset();
    pendingInlinePDFPreviews_.clear();
    activeInlinePDFRequestId_.reset();
}

} // namespace nuvlo
