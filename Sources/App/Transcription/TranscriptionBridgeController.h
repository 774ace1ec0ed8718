// The native half of the dictation widget's page protocol: the widget's state as one flat
// dictionary, pushed as revisioned snapshots and deltas (debounced by 16 ms), the microphone level
// as meter events, and the page's intents turned into view-model actions. One per opening of the
// widget. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "Support/WebView/PageChangeDebounce.h"
#include "App/Transcription/PageStateRevisions.h"
#include "App/Transcription/TranscriptionBridgeOutput.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class HotkeyService;
class TranscriptionWidgetViewModel;

class TranscriptionBridgeController : public std::enable_shared_from_this<TranscriptionBridgeController> {
public:
    static constexpr runtime::Duration debounce = std::chrono::milliseconds(16);
    static constexpr const char* microphoneSettingsURL =
        "x-apple.systempreferences:com.apple.preference.security?Privacy_Microphone";

    using ErrorPopover = std::function<void(const std::string& message)>;

    // Subscribes to the view model; nothing is sent yet. The output is held weakly; the hot-key
    // service, the shared one when none is given, tells the shortcut shown.
    static std::shared_ptr<TranscriptionBridgeController> make(std::shared_ptr<TranscriptionWidgetViewModel> viewModel,
                                                               std::weak_ptr<TranscriptionBridgeOutput> output,
                                                               ErrorPopover showErrorPopover,
                                                               HotkeyService* hotkeyService = nullptr);
    ~TranscriptionBridgeController();

    const std::shared_ptr<TranscriptionWidgetViewModel>& viewModel() const { return viewModel_; }
    std::shared_ptr<TranscriptionBridgeOutput> output() const { return output_.lock(); }
    std::int64_t revision() const { return revisions_.revision(); }

    // One intent of the page; nothing is answered.
    void handle(const boost::json::object& intent);
    void emitSnapshot(bool forceSnapshot);
    // The 18 keys of the state, read now.
    boost::json::object buildSnapshotPayload() const;

    // The four numbers "x", "y", "width" and "height"; none unless each is present and a number.
    static std::optional<TranscriptionBridgeOutput::AnchorRect> nativeAnchorRect(const boost::json::object& rect);
    static boost::json::object resolveBubbleColorsJSON(bool isRecording, bool isProcessing);

private:
    TranscriptionBridgeController(std::shared_ptr<TranscriptionWidgetViewModel> viewModel,
                                  std::weak_ptr<TranscriptionBridgeOutput> output, ErrorPopover showErrorPopover,
                                  HotkeyService& hotkeyService);
    void subscribe();
    // Runs `action` on the view model from a main-thread task, if the bridge still exists then.
    void later(std::string name,
               std::function<boost::asio::awaitable<void>(std::shared_ptr<TranscriptionWidgetViewModel>)> action);
    void close();

    std::shared_ptr<TranscriptionWidgetViewModel> viewModel_;
    std::weak_ptr<TranscriptionBridgeOutput> output_;
    ErrorPopover showErrorPopover_;
    HotkeyService& hotkeyService_;
    std::vector<runtime::Subscription> cancellables_;
    PageStateRevisions revisions_;
    std::unique_ptr<PageChangeDebounce> debounce_;
    runtime::TaskScope tasks_{"TranscriptionBridgeController"};
};

} // namespace nuvlo
