#include "App/Transcription/AudioFileUploadBridgeController.h"

#include "App/Transcription/AudioFileDisplayText.h"
#include "App/Transcription/AudioFileUploadViewModel.h"
#include "App/Transcription/PageProtocol.h"
#include "App/Transcription/TranscriptionOutputTextNormalizer.h"
#include "Platform/ContentTypes.h"
#include "Platform/FilePanels.h"
#include "Platform/Pasteboard.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/CachedSettings.h"
#include "Support/Appearance/AestheticWebPayload.h"
#include "Support/WebView/FileURL.h"
#include "Support/Windows/FilePanelPresentation.h"
#include "Support/Windows/WindowCollapseController.h"

namespace nuvlo {

namespace {

template <class T> boost::json::value orNull(const std::optional<T>& value)
{
    return value ? boost::json::value(*value) : boost::json::value(nullptr);
}

std::vector<std::string> audioContentTypes()
{
    std::vector<std::string> types{platform::ContentTypes::audiovisualContent};
    for (const char* extension : {"mp3", "wav", "m4a", "aac", "flac"})
        types.push_back(platform::ContentTypes::forFilenameExtension(extension).value_or(platform::ContentTypes::audio));
    return types;
}

} // namespace

std::shared_ptr<AudioFileUploadBridgeController> AudioFileUploadBridgeController::make(
    std::shared_ptr<AudioFileUploadViewModel> viewModel, std::weak_ptr<AudioFileUploadBridgeOutput> output,
    std::weak_ptr<platform::Window> window, std::weak_ptr<WindowCollapseController> collapseController, APIClient* client)
{
    std::shared_ptr<AudioFileUploadBridgeController> bridge(new AudioFileUploadBridgeController(
        std::move(viewModel), std::move(output), std::move(window), std::move(collapseController), client));
    bridge->subscribeToViewModel();
    return bridge;
}

AudioFileUploadBridgeController::AudioFileUploadBridgeController(std::shared_ptr<AudioFileUploadViewModel> viewModel,
                                                                 std::weak_ptr<AudioFileUploadBridgeOutput> output,
                                                                 std::weak_ptr<platform::Window> window,
                                                                 std::weak_ptr<WindowCollapseController> collapseController,
                                                                 APIClient* client)
    : viewModel_(std::move(viewModel))
    , output_(std::move(output))
    , window_(std::move(window))
    , collapseController_(std::move(collapseController))
    , client_(client)
    , supportedTypes_(audioContentTypes())
{
}

AudioFileUploadBridgeController::~AudioFileUploadBridgeController()
{
    cancellables_.clear();
    tasks_.close();
}

void AudioFileUploadBridgeController::subscribeToViewModel()
{
    std::weak_ptr<AudioFileUploadBridgeController> weak = weak_from_this();
    debounce_ = std::make_unique<PageChangeDebounce>(debounce, [weak] {
        if (auto self = weak.lock())
            self->emitSnapshot(false);
    });
    cancellables_.push_back(debounce_->follow(viewModel_->objectWillChange));
}

boost::json::object AudioFileUploadBridgeController::buildSnapshotPayload() const
{
    const auto& model = *viewModel_;
    const auto& file = model.selectedFileURL.get();
    std::optional<std::string> duration;
    if (const auto& seconds = model.fileDuration.get())
        duration = AudioFileDisplayText::duration(*seconds);
    boost::json::value error = nullptr;
    if (model.showError.get())
        error = model.errorMessage.get();
    return {
        {"hasSelectedFile", file.has_value()},
        {"selectedFileName", file ? boost::json::value(file->filename().string()) : boost::json::value(nullptr)},
        {"fileSizeDisplay", orNull(model.fileSize.get())},
        {"fileDurationDisplay", orNull(duration)},
        {"description", model.description.get()},
        {"selectedLanguage", model.selectedLanguage.get()},
        {"isUploading", model.isUploading.get()},
        {"uploadStatus", model.uploadStatus.get()},
        {"transcriptionResult", orNull(model.transcriptionResult.get())},
        {"canUpload", model.canUpload()},
        {"errorMessage", std::move(error)},
    };
}

void AudioFileUploadBridgeController::emitSnapshot(bool forceSnapshot)
{
    auto payload = buildSnapshotPayload();
    const auto message = revisions_.next(PageProtocol::sortedSignature(payload), forceSnapshot);
    auto output = output_.lock();
    if (!message || !output)
        return;
    if (message->kind == PageStateRevisions::Kind::snapshot)
        output->sendSnapshot(message->revision, std::move(payload));
    else
        output->sendDelta(message->revision, std::move(payload));
}

void AudioFileUploadBridgeController::sendInitialSnapshot()
{
    if (auto output = output_.lock()) {
        auto theme = AestheticWebPayload::themePayload();
        theme["fonts"] = AestheticWebPayload::fontPayload();
        output->sendInit(std::move(theme));
    }
    emitSnapshot(true);
}

void AudioFileUploadBridgeController::handle(const boost::json::object& intent)
{
    const auto type = PageProtocol::messageType(intent);
    if (!type)
        return;
    auto& model = *viewModel_;
    const auto* value = intent.if_contains("value");
    const bool hasText = value && value->is_string();
    if (*type == "selectAudioFile") {
        presentOpenPanel();
    } else if (*type == "clearSelectedFile") {
        model.publish(model.selectedFileURL, std::nullopt);
    } else if (*type == "setDescription" && hasText) {
        model.publish(model.description, std::string(value->get_string()));
    } else if (*type == "setLanguage" && hasText) {
        model.publish(model.selectedLanguage, std::string(value->get_string()));
    } else if (*type == "upload") {
        upload();
    } else if (*type == "copyTranscriptionResult") {
        copyTranscriptionResult();
    } else if (*type == "dismissError") {
        model.publish(model.showError, false);
        model.publish(model.errorMessage, "");
    } else if (*type == "cancel") {
        if (auto window = window_.lock())
            window->close();
    } else if (*type == "minimize") {
        if (auto window = window_.lock())
            window->miniaturize();
    } else if (*type == "collapse" || *type == "expand") {
        if (auto collapse = collapseController_.lock())
            collapse->setCollapsed(*type == "collapse");
    }
}

void AudioFileUploadBridgeController::upload()
{
    // One upload at a time: the page sees "isUploading" and may ask again once it is over.
    if (viewModel_->isUploading.get())
        return;
    tasks_.spawn("upload audio file", [](std::shared_ptr<AudioFileUploadViewModel> model) -> boost::asio::awaitable<void> {
        co_await model->uploadFile();
    }(viewModel_));
}

void AudioFileUploadBridgeController::copyTranscriptionResult()
{
    const auto& result = viewModel_->transcriptionResult.get();
    if (!result)
        return;
    APIClient& client = client_ ? *client_ : APIClient::shared();
    auto text = TranscriptionOutputTextNormalizer::apply(*result, getCachedTranscriptionSettings(client).textReplacements);
    auto& pasteboard = *platform::environment().pasteboard;
    pasteboard.clearContents();
    pasteboard.setData(platform::PasteboardType::plainText, std::move(text));
}

void AudioFileUploadBridgeController::presentOpenPanel()
{
    auto window = window_.lock();
    if (!window)
        return;
    auto panel = platform::environment().filePanels->makeOpenPanel();
    FilePanelPresentation::applyNuvloThemedAppearance(*panel);
    panel->setAllowsMultipleSelection(false);
    panel->setCanChooseDirectories(false);
    panel->setCanChooseFiles(true);
    panel->setAllowedContentTypes(supportedTypes_);
    panel->setTitle("Select Audio File");
    panel->setPrompt("Select");
    std::weak_ptr<AudioFileUploadBridgeController> weak = weak_from_this();
    std::weak_ptr<platform::OpenPanel> weakPanel = panel;
    panel->beginSheetModal(*window, [weak, weakPanel](platform::ModalResponse response) {
        auto self = weak.lock();
        auto shown = weakPanel.lock();
        if (!self || !shown || response != platform::modalResponseOK || shown->urls().empty())
            return;
        const auto path = FileURL::path(shown->urls().front());
        if (!path)
            return;
        auto& model = *self->viewModel_;
        model.publish(model.selectedFileURL, std::filesystem::path(*path));
        model.loadFileDetails();
    });
}

} // namespace nuvlo
