// Stands between the "Upload Audio File" page and its view model: the page's intents become
// changes of the model, the file picker, copies, uploads and window commands; every change of the
// model becomes a revisioned state message (debounced by 16 ms). Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "App/Transcription/AudioFileUploadBridgeOutput.h"
#include "Support/WebView/PageChangeDebounce.h"
#include "App/Transcription/PageStateRevisions.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo::platform {
class Window;
}

namespace nuvlo {

class APIClient;
class AudioFileUploadViewModel;
class WindowCollapseController;

class AudioFileUploadBridgeController : public std::enable_shared_from_this<AudioFileUploadBridgeController> {
public:
    static constexpr runtime::Duration debounce = std::chrono::milliseconds(16);

    // The last three are held weakly. Copies read the replacement rules of `client`, the shared
    // one when none is given.
    static std::shared_ptr<AudioFileUploadBridgeController> make(std::shared_ptr<AudioFileUploadViewModel> viewModel,
                                                                 std::weak_ptr<AudioFileUploadBridgeOutput> output,
                                                                 std::weak_ptr<platform::Window> window,
                                                                 std::weak_ptr<WindowCollapseController> collapseController,
                                                                 APIClient* client = nullptr);
    ~AudioFileUploadBridgeController();

    const std::shared_ptr<AudioFileUploadViewModel>& viewModel() const { return viewModel_; }
    const std::vector<std::string>& supportedTypes() const { return supportedTypes_; }

    // One intent of the page; never fails and answers nothing.
    void handle(const boost::json::object& intent);
    // The page reported ready: the init with the theme, then a full snapshot.
    void sendInitialSnapshot();
    void emitSnapshot(bool forceSnapshot);
    // The 11 keys of the state, absent values as null.
    boost::json::object buildSnapshotPayload() const;
    void presentOpenPanel();

private:
    AudioFileUploadBridgeController(std::shared_ptr<AudioFileUploadViewModel> viewModel,
                                    std::weak_ptr<AudioFileUploadBridgeOutput> output, std::weak_ptr<platform::Window> window,
                                    std::weak_ptr<WindowCollapseController> collapseController, APIClient* client);
    void subscribeToViewModel();
    void upload();
    void copyTranscriptionResult();

    std::shared_ptr<AudioFileUploadViewModel> viewModel_;
    std::weak_ptr<AudioFileUploadBridgeOutput> output_;
    std::weak_ptr<platform::Window> window_;
    std::weak_ptr<WindowCollapseController> collapseController_;
    APIClient* client_;
    std::vector<std::string> supportedTypes_;
    std::vector<runtime::Subscription> cancellables_;
    PageStateRevisions revisions_;
    std::unique_ptr<PageChangeDebounce> debounce_;
    runtime::TaskScope tasks_{"AudioFileUploadBridgeController"};
};

} // namespace nuvlo
