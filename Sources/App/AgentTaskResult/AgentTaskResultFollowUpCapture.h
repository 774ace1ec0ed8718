// The follow-up capture a result host runs for its page: one at a time per host and, through the
// lease, across hosts; the capture states the page is shown; the new task registered on the page
// once its recording is sent. A follow-up with nothing to send, or refused the microphone, ends as
// a failed request, never as a submitted one. Main thread only; made with make().
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/json/object.hpp>

#include "Platform/Runtime/Subscription.h"

namespace nuvlo {

class AgentTaskCaptureViewModel;
class AgentTaskResultWebView;

class AgentTaskResultFollowUpCapture : public std::enable_shared_from_this<AgentTaskResultFollowUpCapture> {
public:
    static constexpr const char* refusedMessage = "Another task window is recording.";

    using ModelFactory = std::function<std::shared_ptr<AgentTaskCaptureViewModel>(const std::string& rootTaskId,
                                                                                  const std::string& previousTaskId)>;

    // Capture models on the application's socket unless replaced.
    static ModelFactory& modelFactory();
    static std::shared_ptr<AgentTaskResultFollowUpCapture> make(std::string leaseOwnerID);
    ~AgentTaskResultFollowUpCapture();

    void setWebView(std::weak_ptr<AgentTaskResultWebView> webView) { webView_ = std::move(webView); }
    const std::shared_ptr<AgentTaskCaptureViewModel>& model() const { return model_; }

    // The page's start (or the focus registry's): ignored while one runs; refused on the page
    // while another host holds the lease.
    void start(const std::string& rootTaskId, const std::optional<std::string>& previousTaskId);
    // The page's stop: the capture goes for submission; the page hears once it is sent or failed.
    void finish();
    // The page's cancel: the capture is abandoned and the page shown idle.
    void cancelFromPage();
    void showRefinement(bool isRecording);
    // A host that goes away: its capture is abandoned and nothing more reaches its page.
    void tearDown();

    // The page's capture-state record.
    static boost::json::object captureState(const char* type, bool isCapturing, const std::string& words = {},
                                            float audioLevel = 0, float silenceProgress = 0, bool submitted = false);

private:
    struct Registration {
        std::string agentTaskId;
        std::string rootTaskId;
        std::string previousTaskId;
        std::vector<std::filesystem::path> referencePaths;
    };

    explicit AgentTaskResultFollowUpCapture(std::string leaseOwnerID);
    void submitted(bool sent, const Registration& registration);
    void refused(const std::string& why);
    void clear();
    void sendState(boost::json::object state);

    std::string leaseOwnerID_;
    std::weak_ptr<AgentTaskResultWebView> webView_;
    std::shared_ptr<AgentTaskCaptureViewModel> model_;
    std::vector<runtime::Subscription> cancellables_;
};

} // namespace nuvlo
