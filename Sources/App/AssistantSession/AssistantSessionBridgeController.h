// Stands between one writing-assistant page and its session: every change of the session becomes
// a revisioned state event (debounced by 16 ms, not sent when unchanged), every change of the
// microphone level a meter event, and the page's intents become the session's operations and a
// few native actions (clipboard, default browser). Main thread only; made with make().
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "App/AssistantSession/AssistantSessionBridgeOutput.h"
#include "Support/WebView/PageChangeDebounce.h"
#include "App/Transcription/PageIntentTask.h"
#include "App/Transcription/PageStateRevisions.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class AssistantSessionViewModel;

class AssistantSessionBridgeController : public std::enable_shared_from_this<AssistantSessionBridgeController> {
public:
    static constexpr runtime::Duration debounce = std::chrono::milliseconds(16);
    // The display text of the writing assistant's hot key, none without a binding.
    using HotkeyDisplay = std::function<std::optional<std::string>()>;

    // The output is held weakly; `hotkeyDisplay` defaults to the process's hot-key bindings.
    static std::shared_ptr<AssistantSessionBridgeController> make(std::shared_ptr<AssistantSessionViewModel> viewModel,
                                                                  std::weak_ptr<AssistantSessionBridgeOutput> output,
                                                                  HotkeyDisplay hotkeyDisplay = {});
    ~AssistantSessionBridgeController();
    // The window closed: the page's operations under way end and the page hears nothing more.
    void close();

    const std::shared_ptr<AssistantSessionViewModel>& viewModel() const { return viewModel_; }

    // The page acknowledged readiness: the init with the theme, a forced snapshot, then the model list.
    void sendInitialSnapshot();
    void emitSnapshot(bool forceSnapshot);
    // The 41 keys of the state, absent values as null.
    boost::json::object buildSnapshotPayload() const;
    // One intent of the page; malformed ones are ignored.
    void handle(const boost::json::object& intent);
    void copyRichTextToClipboard();
    void copyMarkdownToClipboard();
    static boost::json::object resolveBubbleColorsJSON(bool isRecording, bool isProcessing);
    // Opens an "https" or "http" address with the workspace; anything else is ignored.
    static void openWebLink(const std::string& text);

private:
    AssistantSessionBridgeController(std::shared_ptr<AssistantSessionViewModel> viewModel,
                                     std::weak_ptr<AssistantSessionBridgeOutput> output, HotkeyDisplay hotkeyDisplay);
    void subscribeToViewModel();
    // Runs the session's operation in a task of the bridge; the intent handler does not wait.
    void spawn(std::string name, PageIntentOperation<AssistantSessionViewModel> operation);
    void handleRefinementIntent(std::string_view type, const boost::json::object& intent);

    std::shared_ptr<AssistantSessionViewModel> viewModel_;
    std::weak_ptr<AssistantSessionBridgeOutput> output_;
    HotkeyDisplay hotkeyDisplay_;
    std::vector<runtime::Subscription> cancellables_;
    PageStateRevisions revisions_;
    std::unique_ptr<PageChangeDebounce> debounce_;
    runtime::TaskScope tasks_{"AssistantSessionBridgeController"};
};

} // namespace nuvlo
