#include "MeetingWindowsTest.h"

#include <fstream>

#include <boost/json/parse.hpp>

#include "App/Meeting/Windows/MeetingAssistantWebView.h"
#include "App/Meeting/Windows/MeetingPresentationCoordinator.h"
#include "Platform/Headless/HeadlessWindowServer.h"
#include "Services/EventSocket/WebSocketService.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {

MeetingWindowsTest::MeetingWindowsTest()
{
    platform->mainBundle->setResourcePath(home.path() / "Resources");
    auto& presentation = MeetingPresentationCoordinator::shared();
    presentation.setStandaloneVisible(false);
    presentation.setBoardVisible(false);
    coordinator = meeting::MeetingSessionCoordinator::make(sessionViewModels(), {}, notedOperations());
}

meeting::MeetingSessionCoordinator::ViewModelFactory MeetingWindowsTest::sessionViewModels()
{
    // The fixture's recorder first, whose notifications it checks; then fresh ones.
    return [this] {
        made.push_back(made.empty() ? model().shared_from_this()
                                    : meeting::LiveTranscriptionViewModel::make({&client(), engines, {}}));
        return made.back();
    };
}

void MeetingWindowsTest::useFixtureProposalStores()
{
    proposalEvents = std::make_shared<WebSocketService>(client());
    coordinator = meeting::MeetingSessionCoordinator::make(sessionViewModels(), {&client(), proposalEvents.get()},
                                                           notedOperations());
}

MeetingWindowsTest::~MeetingWindowsTest()
{
    if (historyGate)
        historyGate->finish();
    // Windows a test left open close before the session ends, as the user would close them.
    for (const auto& window : platform->windows->windows())
        window->close();
    coordinator.reset();
    env.runUntilIdle();
    MeetingPresentationCoordinator::shared().setStandaloneVisible(false);
}

meeting::MeetingSessionInitializationOperations MeetingWindowsTest::notedOperations()
{
    const auto step = [this](std::string name) {
        return [this, name](std::shared_ptr<meeting::LiveTranscriptionViewModel>) -> boost::asio::awaitable<void> {
            steps.push_back(name);
            if (name == "history" && holdHistory) {
                auto [stream, gate] = runtime::AsyncStream<bool>::make();
                historyGate = gate;
                auto next = stream.next();
                co_await std::move(next);
            }
        };
    };
    return {step("history"), step("initialize"), step("models"), step("analysisModels")};
}

DetectedMeetingInfo MeetingWindowsTest::detected(std::string_view meeting)
{
    return *DetectedMeetingInfo::fromJSON(
        boost::json::parse(std::string(R"({"meeting":)") + std::string(meeting) + "}").as_object());
}

std::string MeetingWindowsTest::meetingAssetPath(const std::string& entry) const
{
    return (*platform->mainBundle->resourcePath() / meeting::MeetingAssistantWebView::assetFolderName / entry).string();
}

void MeetingWindowsTest::writeMeetingPage(const std::string& entry) const
{
    const std::filesystem::path file = meetingAssetPath(entry);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "<html></html>";
}

std::shared_ptr<platform::headless::HeadlessWebView> MeetingWindowsTest::lastWebView() const
{
    return platform->webViews->webViews().back();
}

MeetingWindowsTest::AttachedPage MeetingWindowsTest::openAttachedPage(const std::string& entry)
{
    AttachedPage page;
    page.view = meeting::MeetingAssistantWebView::make({entry, false}, {});
    page.web = lastWebView();
    page.attachment = std::make_unique<meeting::MeetingPageAttachment>(coordinator, page.view);
    page.view->loadContent();
    env.runUntilIdle();
    return page;
}

void MeetingWindowsTest::postFromPage(platform::headless::HeadlessWebView& view, boost::json::value body,
                                      const std::string& entry, bool mainFrame)
{
    view.postScriptMessage(meeting::MeetingAssistantWebView::handlerName, std::move(body),
                           FileURL::fromPath(meetingAssetPath(entry)), mainFrame);
    env.runUntilIdle();
}

std::vector<boost::json::object> MeetingWindowsTest::pageEventBodies(platform::headless::HeadlessWebView& view)
{
    env.runUntilIdle();
    std::vector<boost::json::object> bodies;
    for (const auto& evaluation : view.pendingEvaluations()) {
        view.completeEvaluation(evaluation.identifier, nullptr);
        if (evaluation.script.find("onMeter") != std::string::npos)
            continue;
        auto body = evaluation.arguments;
        body["script"] = evaluation.script;
        bodies.push_back(std::move(body));
    }
    env.runUntilIdle();
    return bodies;
}

std::vector<std::string> MeetingWindowsTest::pageEvents(platform::headless::HeadlessWebView& view)
{
    std::vector<std::string> events;
    for (const auto& body : pageEventBodies(view)) {
        const auto* event = body.if_contains("event");
        const auto* type = event && event->is_object() ? event->get_object().if_contains("type") : nullptr;
        if (!type) {
            events.emplace_back(body.at("script").as_string());
            continue;
        }
        std::string text(type->as_string());
        if (text == "validationError")
            text += ":" + std::string(event->get_object().at("validationErrorCode").as_string());
        events.push_back(text);
    }
    return events;
}

std::vector<std::string> MeetingWindowsTest::pageRefusals(platform::headless::HeadlessWebView& view)
{
    std::vector<std::string> codes;
    for (const auto& event : pageEvents(view))
        if (event.starts_with("validationError:"))
            codes.push_back(event.substr(std::string_view("validationError:").size()));
    return codes;
}

std::optional<boost::json::object> MeetingWindowsTest::pageEvent(platform::headless::HeadlessWebView& view,
                                                                 std::string_view type)
{
    for (const auto& body : pageEventBodies(view))
        if (const auto* event = body.if_contains("event"); event && event->is_object() && event->at("type").as_string() == type)
            return event->get_object();
    return std::nullopt;
}

} // namespace nuvlo::testing
