// A web view without an engine. Tests play the page: they post script messages (with the frame's
// URL and main-frame flag), read the replies, and complete or fail the evaluations that native
// code started. Main thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "Platform/Headless/OneShot.h"
#include "Platform/WebView.h"

namespace nuvlo::platform::headless {

struct Evaluation {
    enum class Kind { evaluate, callAsync };
    std::uint64_t identifier = 0;
    Kind kind = Kind::evaluate;
    std::string script{};
    boost::json::object arguments{};
    ContentWorld world = ContentWorld::page;
};

using PendingReply = std::shared_ptr<OneShot<ScriptReply>>;
using PendingFileChoice = std::shared_ptr<OneShot<std::optional<std::vector<std::string>>>>;

enum class DragPhase { entered, updated, exited, prepare, perform, conclude, ended };

// What the page itself did with drags: each event it received, and its answers.
class PageDragRecorder final : public DragDestination {
public:
    DragOperation draggingEntered(const DraggingInfo& info) override;
    DragOperation draggingUpdated(const DraggingInfo& info) override;
    void draggingExited(const DraggingInfo&) override { events_.push_back(DragPhase::exited); }
    bool prepareForDragOperation(const DraggingInfo&) override;
    bool performDragOperation(const DraggingInfo& info) override;
    void concludeDragOperation(const DraggingInfo&) override { events_.push_back(DragPhase::conclude); }
    void draggingEnded(const DraggingInfo&) override { events_.push_back(DragPhase::ended); }

    const std::vector<DragPhase>& events() const { return events_; }
    // The file URLs of the drops the page took.
    const std::vector<std::vector<std::string>>& drops() const { return drops_; }

private:
    std::vector<DragPhase> events_;
    std::vector<std::vector<std::string>> drops_;
};

class HeadlessWebView final : public WebView {
public:
    explicit HeadlessWebView(WebViewConfiguration configuration);
    ~HeadlessWebView() override;

    const WebViewConfiguration& configuration() const override { return configuration_; }
    void loadFileURL(const std::string& fileURL, const std::string& readAccessURL) override;
    std::optional<std::string> url() const override { return url_; }
    boost::asio::awaitable<boost::json::value> evaluateJavaScript(std::string script, ContentWorld world) override;
    boost::asio::awaitable<boost::json::value> callAsyncJavaScript(std::string functionBody,
                                                                  boost::json::object arguments,
                                                                  ContentWorld world) override;

    void setAcceptsFirstMouse(bool accepts) override { acceptsFirstMouse_ = accepts; }
    bool acceptsFirstMouse(const MouseEvent&) const override { return acceptsFirstMouse_; }
    void setMouseDownPrelude(std::function<void(const MouseEvent&)> prelude) override;
    void mouseDown(const MouseEvent& event) override;
    void setDragInterceptor(std::shared_ptr<DragDestination> interceptor) override;
    DragDestination& pageDragHandling() override { return pageDrags_; }
    DragDestination& dragHandling() override;
    void setDrawsBackground(bool draws) override { drawsBackground_ = draws; }
    bool drawsBackground() const override { return drawsBackground_; }
    void setUnderPageBackgroundColor(std::optional<Color> color) override { underPageColor_ = std::move(color); }
    std::optional<Color> underPageBackgroundColor() const override { return underPageColor_; }
    void setFileInputHandler(FileInputHandler handler) override { fileInput_ = std::move(handler); }
    void setNavigationHandler(NavigationHandler handler) override { navigationHandler_ = std::move(handler); }
    void setNavigationStartHandler(std::function<void()> handler) override { navigationStart_ = std::move(handler); }
    void setNavigationPolicyDecider(NavigationPolicyDecider decider) override { policyDecider_ = std::move(decider); }
    void setInspectable(bool inspectable) override { inspectable_ = inspectable; }
    bool isInspectable() const override { return inspectable_; }
    // A page-coloured image of the bounds (at least 1 × 1), unless a failure is set.
    boost::asio::awaitable<std::string> takeSnapshotPNG() override;
    // Later snapshots fail with `description`; none lets them succeed again.
    void setSnapshotFailure(std::optional<std::string> description) { snapshotFailure_ = std::move(description); }
    void setNewWindowRequestHandler(NewWindowRequestHandler handler) override { newWindowHandler_ = std::move(handler); }
    // The page asks for a new window; false when no handler is set.
    bool requestNewWindow(const NavigationAction& action) const
    {
        if (!newWindowHandler_)
            return false;
        newWindowHandler_(action);
        return true;
    }
    // The engine asks before a navigation starts; allowed without a decider.
    NavigationPolicy decidePolicy(const NavigationAction& action) const
    {
        return policyDecider_ ? policyDecider_(action) : NavigationPolicy::allow;
    }

    // Mouse-downs that reached the page.
    const std::vector<MouseEvent>& pageMouseDowns() const { return pageMouseDowns_; }
    // The system delivers one drag event to the interceptor, or else the page.
    struct DragAnswer {
        DragOperation operation = DragOperation::none;  // entered and updated
        bool accepted = false;                          // prepare and perform
    };
    DragAnswer drag(DragPhase phase, const DraggingInfo& info);
    const PageDragRecorder& pageDrags() const { return pageDrags_; }
    // The page's file input asks for files; settles when the handler answers (none: cancelled).
    PendingFileChoice requestFiles(const OpenPanelParameters& parameters);
    // Called as each evaluation starts, so a test engine can run it.
    void setEvaluationListener(std::function<void(const Evaluation&)> listener) { evaluationListener_ = std::move(listener); }

    const std::string& readAccessURL() const { return readAccessURL_; }
    // The engine reports how a navigation ended; false when no navigation handler is set.
    bool reportNavigation(const NavigationResult& result);
    bool hasNavigationHandler() const { return static_cast<bool>(navigationHandler_); }
    std::size_t loadCount() const { return loadCount_; }
    // The page reloads: a new navigation of the same URL starts.
    void reload() override;
    void setContentProcessTerminationHandler(std::function<void()> handler) override
    {
        contentProcessTermination_ = std::move(handler);
    }
    // The system ends the page's content process; false when no handler is set.
    bool terminateContentProcess();

    // The page posts to a handler without reply. False when no such handler is registered.
    bool postScriptMessage(const std::string& name, boost::json::value body, const std::string& frameURL,
                           bool isMainFrame, ContentWorld world = ContentWorld::page);
    // The page posts to a handler with reply; the reply settles once the handler's task ends.
    // Without such a handler the reply is settled at once with an error, as the page would see it.
    PendingReply postScriptMessageWithReply(const std::string& name, boost::json::value body,
                                            const std::string& frameURL, bool isMainFrame,
                                            ContentWorld world = ContentWorld::page);

    // The page loads a resource of a scheme registered in the configuration; none when the scheme
    // has no handler.
    std::optional<URLSchemeResult> loadSchemeResource(const std::string& scheme, const URLSchemeRequest& request);

    // Evaluations started and not yet completed, oldest first.
    std::vector<Evaluation> pendingEvaluations() const;
    // Completing an evaluation that is no longer pending does nothing.
    void completeEvaluation(std::uint64_t identifier, boost::json::value result);
    void failEvaluation(std::uint64_t identifier, const std::string& message);

private:
    struct Pending {
        Evaluation evaluation;
        std::shared_ptr<OneShot<boost::json::value>> result;
    };

    boost::asio::awaitable<boost::json::value> start(Evaluation evaluation);
    // Tells the start handler from a later turn of the main thread.
    void startNavigation();


    WebViewConfiguration configuration_;
    bool acceptsFirstMouse_ = false;
    std::function<void(const MouseEvent&)> mouseDownPrelude_;
    std::vector<MouseEvent> pageMouseDowns_;
    std::shared_ptr<DragDestination> dragInterceptor_;
    PageDragRecorder pageDrags_;
    bool drawsBackground_ = true;
    std::optional<Color> underPageColor_;
    FileInputHandler fileInput_;
    NavigationHandler navigationHandler_;
    std::function<void()> navigationStart_;
    NavigationPolicyDecider policyDecider_;
    bool inspectable_ = false;
    std::optional<std::string> snapshotFailure_;
    NewWindowRequestHandler newWindowHandler_;
    std::function<void()> contentProcessTermination_;
    std::function<void(const Evaluation&)> evaluationListener_;
    std::optional<std::string> url_;
    std::string readAccessURL_;
    std::size_t loadCount_ = 0;
    std::uint64_t nextIdentifier_ = 1;
    std::map<std::uint64_t, Pending> pending_;
};

class HeadlessWebViewFactory final : public WebViewFactory {
public:
    std::shared_ptr<WebView> makeWebView(WebViewConfiguration configuration) override;
    // Every web view made, oldest first, while it lives.
    std::vector<std::shared_ptr<HeadlessWebView>> webViews() const;

private:
    std::vector<std::weak_ptr<HeadlessWebView>> made_;
};

} // namespace nuvlo::platform::headless
