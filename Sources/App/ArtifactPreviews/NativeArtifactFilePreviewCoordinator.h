// Previews a file in a page that cannot read local files itself: text, code and images are sent
// to the page; a PDF is shown in a native view laid over the rectangle the page reserves for it.
// While a preview is open the file is watched, and the page hears of each real change. At most one
// preview and one PDF per coordinator; a new request replaces the last. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include <boost/json/object.hpp>

#include "App/ArtifactPreviews/AgentTaskNativePreviewOverlay.h"
#include "App/ArtifactPreviews/AgentTaskPreviewFileObserver.h"
#include "App/ArtifactPreviews/AgentTaskPreviewFileRevision.h"
#include "Platform/Geometry.h"
#include "Platform/PDFDocument.h"
#include "Platform/View.h"
#include "Platform/WebView.h"

namespace nuvlo::platform {
class FileSystem;
}

namespace nuvlo {

class LocalPreviewFileSchemeHandler;

class NativeArtifactFilePreviewCoordinator : public std::enable_shared_from_this<NativeArtifactFilePreviewCoordinator> {
public:
    // Delivers an event ("onFilePreviewReady", "onFilePreviewUpdated") to the host's page.
    using Emit = std::function<void(const std::string& event, boost::json::object payload)>;
    // The view the PDF is laid over (the host's web view); asked each time it is needed.
    using HostView = std::function<std::shared_ptr<platform::View>()>;

    // Texts larger than this are not previewed, nor reloaded when they grow past it.
    static constexpr std::uint64_t maximumTextBytes = 1'000'000;

    // Where the previews show: inside a result page, or in a preview window of their own, which
    // shows only the kinds it knows, rounds the PDF's lower corners and watches every kind.
    enum class Surface { resultPage, window };

    // Over the installed file system and PDF reader; made shared, since watchers hold it weakly.
    NativeArtifactFilePreviewCoordinator(Emit emit, HostView hostView, Surface surface = Surface::resultPage);

    // A host's bridge hands over its page's message: one of "previewFile", "setInlineNativePreviewFrame",
    // "hideInlineNativePreview", "clearFilePreview" and "clearInlineNativePreview" is acted on when it
    // comes from the main frame of a page under `trustedRoot`, and a previewed file's folder is granted
    // to `inlinePreviews` when there is one. False for any other type; a malformed one is dropped.
    bool handlePageMessage(const platform::ScriptMessage& message, std::string_view trustedRoot,
                           LocalPreviewFileSchemeHandler* inlinePreviews);

    // Answers with exactly one "onFilePreviewReady".
    void handleFilePreviewRequest(const std::string& requestId, const std::string& path);
    // For a path the host could not resolve.
    void rejectFilePreviewRequest(const std::string& requestId, const std::optional<std::string>& path);
    // A page rectangle (page pixels) as a frame in the host view; none when it cannot be mapped.
    std::optional<platform::Rect> inlineNativePreviewFrame(double left, double top, double width, double height,
                                                           double viewportWidth, double viewportHeight) const;
    void presentInlinePDFPreview(const std::string& requestId, const platform::Rect& frame);
    // Hides the PDF view; the document stays for a later present.
    void hideInlineNativePreview(const std::string& requestId);
    void clearActiveFilePreview(const std::string& requestId);
    // Of that request, or of any when none is given.
    void clearInlineNativePreview(const std::optional<std::string>& requestId);
    // The host's page is closing.
    void tearDown() { clearCurrentFilePreview(); }

    // A change notice of the watched folder: reloads and tells the page when the file really changed.
    void reloadActiveFilePreviewIfChanged();

    const std::optional<std::string>& activeFilePreviewRequestId() const { return activeRequestId_; }
    const std::optional<std::string>& activeInlinePDFRequestId() const { return activeInlinePDFRequestId_; }
    const AgentTaskNativePreviewOverlay* overlay() const { return overlay_.get(); }

private:
    void clearCurrentFilePreview();
    void prepareInlinePDFPreview(const std::string& requestId, const std::filesystem::path& file,
                                 std::shared_ptr<platform::PDFDocument> document);
    void startTextPreviewObservation(const std::string& requestId, const std::filesystem::path& file, const std::string& kind);
    void watch(const std::string& requestId, const std::filesystem::path& file, const std::string& kind);
    // The error answer of a request: kind "unsupported" and the message.
    void emitFailure(const std::string& requestId, const std::string& path, const std::string& name, const std::string& message,
                     const std::string& kind = "unsupported");
    std::shared_ptr<platform::PDFView> makePDFView(std::shared_ptr<platform::PDFDocument> document) const;
    std::shared_ptr<platform::PDFDocument> openPDF(const std::filesystem::path& file) const;
    // The whole file as UTF-8 text of at most `maximumTextBytes`; none otherwise.
    std::optional<std::string> readText(const std::filesystem::path& file) const;

    Emit emit_;
    HostView hostView_;
    Surface surface_;
    std::shared_ptr<platform::FileSystem> files_;
    std::shared_ptr<platform::PDFDocuments> pdfs_;

    std::unique_ptr<AgentTaskNativePreviewOverlay> overlay_;
    std::map<std::string, std::shared_ptr<platform::PDFDocument>> pendingInlinePDFPreviews_;
    std::optional<std::string> activeInlinePDFRequestId_;
    std::optional<std::string> activeRequestId_;
    std::optional<std::filesystem::path> activeFile_;
    std::optional<std::string> activeKind_;
    std::optional<AgentTaskPreviewFileRevision> activeRevision_;
    std::unique_ptr<AgentTaskPreviewFileObserver> activeObserver_;
};

} // namespace nuvlo
