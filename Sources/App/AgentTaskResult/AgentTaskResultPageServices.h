// What the result page's host hands to other features: native file previews, the waiting
// auto-approve confirmations, the pasted-image writer and the tool-token entry. The application's
// own are in place from the start and tests replace them; with one missing the page's request for
// it does nothing, and a confirmation that cannot be asked counts as refused. Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include "Platform/Geometry.h"
#include "Services/Security/ExecutionApprovalRiskConfirmation.h"

namespace nuvlo::platform {
class View;
}

namespace nuvlo {

class APIClient;
class AgentTaskWindowPresenceReporter;

struct AgentTaskResultPageServices {
    // The native previews of one page; their events go back through the page's emit action.
    class FilePreviews {
    public:
        virtual ~FilePreviews() = default;
        virtual void handleFilePreviewRequest(const std::string& requestId, const std::string& path) = 0;
        virtual void rejectFilePreviewRequest(const std::string& requestId, const std::optional<std::string>& path) = 0;
        virtual std::optional<platform::Rect> inlineNativePreviewFrame(double left, double top, double width,
                                                                       double height, double viewportWidth,
                                                                       double viewportHeight) = 0;
        virtual void presentInlinePDFPreview(const std::string& requestId, const platform::Rect& frame) = 0;
        virtual void hideInlineNativePreview(const std::string& requestId) = 0;
        virtual void clearActiveFilePreview(const std::string& requestId) = 0;
        virtual void clearInlineNativePreview(const std::string& requestId) = 0;
        virtual void tearDown() = 0;
    };
    using EmitPageEvent = std::function<void(const std::string& event, boost::json::value payload)>;
    using HostView = std::function<std::shared_ptr<platform::View>()>;

    // The confirmations one page waits for, by request id.
    class AutoApproveConfirmations {
    public:
        virtual ~AutoApproveConfirmations() = default;
        // Replaces (refusing) an earlier one of the same id; refused when unanswered in time.
        virtual boost::asio::awaitable<bool> confirm(std::string requestId, ExecutionApprovalRiskPrompt prompt) = 0;
        virtual bool resolve(const std::string& requestId, bool allow) = 0;
        virtual void denyAll() = 0;
    };
    using PresentConfirmation = std::function<void(const std::string& requestId, const ExecutionApprovalRiskPrompt&)>;

    // Called with {"requestId", "status", "message"?} once the attempt ends. The waiting requests
    // themselves are the token-entry coordinator's.
    using TokenConnectNotify = std::function<void(boost::json::object result)>;

    std::function<std::unique_ptr<FilePreviews>(EmitPageEvent, HostView)> makeFilePreviews;
    std::function<std::unique_ptr<AutoApproveConfirmations>(PresentConfirmation)> makeAutoApproveConfirmations;
    // The written files in order, written off the main thread; throws with a text for the user
    // when the images cannot be written.
    std::function<boost::asio::awaitable<std::vector<std::filesystem::path>>(std::vector<std::string> dataURLs,
                                                                             std::string filenamePrefix)>
        writePastedImages;
    std::function<void(const std::string& requestId, const std::string& friendlyName,
                       const std::optional<std::string>& description, const std::string& token, TokenConnectNotify)>
        submitToken;
    std::function<void(const std::string& requestId)> cancelTokenRequest;

    // The backend client of the pages' requests; none for the process's.
    APIClient* api = nullptr;
    APIClient& client() const;
    // Where the result windows report themselves open; none for the process's socket.
    AgentTaskWindowPresenceReporter* presence = nullptr;
    AgentTaskWindowPresenceReporter& presenceReporter() const;

    static AgentTaskResultPageServices& installed();
};

} // namespace nuvlo
