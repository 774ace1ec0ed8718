// The capture panel with its page: the test plays the page (posting to the bridge and reading the
// calls made into it) and the user (keys, pickers, pastes) on a headless 1440 × 900 screen, with
// the result widget the finished request goes to.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <boost/json/serialize.hpp>

#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWebView.h"
#include "App/AgentTaskCaptureInput/AgentTaskCaptureInputWindowController.h"
#include "App/AgentTaskCaptureInput/AgentTaskCaptureModelPickerPopover.h"
#include "Support/Windows/ModelPickerMenu.h"
#include "App/AgentTaskResult/AgentTaskResultTest.h"
#include "App/AgentTaskResult/AgentTaskResultWebView.h"
#include "App/AgentTaskResult/AgentTaskResultWidgetController.h"
#include "Platform/Bitmap.h"
#include "Platform/Headless/HeadlessPlatform.h"
#include "Platform/Headless/HeadlessPopover.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Platform/Window.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/WebViewBackendAccess.h"
#include "Services/Settings/CachedSettings.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Base64.h"
#include "Support/DroppedFileURLs.h"
#include "Support/Logging/DevLogger.h"
#include "Support/OutsideNumbers.h"
#include "Support/PageSizeRequests.h"
#include "Support/WebView/FileURL.h"
#include "Support/Windows/WindowDragAreaView.h"

namespace nuvlo::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Type = CaptureInputMessage::Type;

constexpr const char* onePixelPNG =
    "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR4nGP4z8DwHwAFAAH/iZk9HQAAAABJRU5ErkJggg==";

class AgentTaskCaptureInputPage : public AgentTaskResultTest {
protected:
    AgentTaskCaptureInputPage()
    {
        platform->windows->setScreens({{1, {{0, 0}, {1440, 900}}, {{0, 0}, {1440, 875}}},
                                       {2, {{1440, 0}, {1440, 900}}, {{1440, 0}, {1440, 875}}}});
        platform->windows->setMouseLocation({700, 400});
        const auto file = resources() / AgentTaskCaptureInputWebView::assetFolderName / AgentTaskCaptureInputWebView::pagePath;
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "<!doctype html><title>capture</title>";
        AgentTaskCaptureInputWebView::hostOptions() = AgentTaskResultWebView::hostOptions();
        backend->script("POST", std::string(AgentTaskCaptureViewModel::processTextPath), {ScriptedAnswer::json(200, "{}")});
        preferModality("voice");
    }
    ~AgentTaskCaptureInputPage() override
    {
        if (controller)
            controller->hideWithoutCanceling();
        AgentTaskCaptureInputWebView::hostOptions() = WebViewBackendAccess::defaultOptions;
    }

    void preferModality(const std::string& modality)
    {
        auto settings = defaultAgentTaskSettings();
        settings.defaultInputModality = modality;
        client().settingsCaches().cachedAgentTaskSettings.replace(settings);
    }
    void open(std::optional<std::string> agentTaskId = "task-1")
    {
        controller = std::make_shared<AgentTaskCaptureInputWindowController>();
        controller->viewModel = makeModel();
        controller->show(std::move(agentTaskId));
        env.fastForwardBy(250ms);
    }
    platform::headless::HeadlessWebView& view() const
    {
        return dynamic_cast<platform::headless::HeadlessWebView&>(*controller->hostWebView()->webView());
    }
    std::string pageURL() const
    {
        return FileURL::fromPath(
            (resources() / AgentTaskCaptureInputWebView::assetFolderName / AgentTaskCaptureInputWebView::pagePath).string());
    }
    void send(boost::json::object body, bool isMainFrame = true, std::optional<std::string> frameURL = std::nullopt)
    {
        view().postScriptMessage(AgentTaskCaptureInputWebView::handlerName, std::move(body), frameURL.value_or(pageURL()),
                                 isMainFrame);
        env.settle();
    }
    // The argument lists of each call of the page function since the last take; calls completed.
    std::vector<boost::json::array> callsWithArguments(const std::string& function)
    {
        env.settle();
        const auto prefix = "window.nuvloAgentTaskCapture." + function + "(";
        std::vector<boost::json::array> found;
        for (const auto& evaluation : view().pendingEvaluations()) {
            if (evaluation.script.starts_with(prefix)) {
                const auto inner = evaluation.script.substr(prefix.size(), evaluation.script.rfind(')') - prefix.size());
                found.push_back(json::parse("[" + inner + "]").as_array());
            }
            view().completeEvaluation(evaluation.identifier, nullptr);
        }
        return found;
    }
    // The first argument of each call.
    std::vector<boost::json::value> calls(const std::string& function)
    {
        std::vector<boost::json::value> first;
        for (auto& arguments : callsWithArguments(function))
            first.push_back(arguments.at(0));
        return first;
    }
    platform::headless::HeadlessPopover& picker() const
    {
        return dynamic_cast<platform::headless::HeadlessPopover&>(*controller->modelPickerPopover());
    }

    std::shared_ptr<AgentTaskCaptureInputWindowController> controller;
};

TEST(CaptureInputMessageParse, ListedTypesNeedTheirFieldsAndAnythingElseIsUnknown)
{
    const struct {
        const char* body;
        Type type;
    } cases[] = {
        {R"({"type":"requestCaptureResize","width":300,"height":240.5})", Type::requestCaptureResize},
        {R"({"type":"requestCaptureResize","width":"300","height":240})", Type::unknown},
        {R"({"type":"captureHeaderExtent","height":52})", Type::captureHeaderExtent},
        {R"({"type":"captureHeaderExtent","height":0})", Type::unknown},
        {R"({"type":"captureHeaderExtent","height":-3})", Type::unknown},
        {R"({"type":"captureHeaderExtent","height":"52"})", Type::unknown},
        {R"({"type":"setSelectedModel","modelId":null})", Type::setSelectedModel},
        {R"({"type":"setSelectedModel","modelId":""})", Type::unknown},
        {R"({"type":"setSelectedModel"})", Type::unknown},
        {R"({"type":"submitTextPrompt","text":"hi","modelId":7})", Type::submitTextPrompt},
        {R"({"type":"submitTextPrompt","modelId":"m"})", Type::unknown},
        {R"({"type":"showNativeModelPicker","models":[{"id":"a","displayName":"A","category":"api"}],"selectedModelId":"",
             "anchorRect":{"x":1,"y":2,"width":3,"height":4}})", Type::showNativeModelPicker},
        {R"({"type":"showNativeModelPicker","models":[],"selectedModelId":null,"anchorRect":{"x":1,"y":2,"width":3,"height":4}})",
         Type::unknown},
        {R"({"type":"showNativeModelPicker","models":[{"id":"a","displayName":"A","category":"cloud"}],"selectedModelId":null,
             "anchorRect":{"x":1,"y":2,"width":3,"height":4}})", Type::unknown},
        {R"({"type":"showNativeModelPicker","models":[{"id":"a","displayName":"A","category":"api"}],
             "anchorRect":{"x":1,"y":2,"width":3,"height":4}})", Type::unknown},
        {R"({"type":"removeReferencePath","index":2})", Type::removeReferencePath},
        {R"({"type":"removeReferencePath","index":1.5})", Type::unknown},
        {R"({"type":"filesDropped","paths":["/a",3]})", Type::unknown},
        {R"({"type":"setDraggingOver","isDraggingOver":true})", Type::setDraggingOver},
        {R"({"type":"toggleWindowCollapse","collapsed":1})", Type::unknown},
        {R"({"type":"CaptureInputReady"})", Type::unknown},
        {R"({"type":"showHistory"})", Type::showHistory},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.body);
        const auto parsed = CaptureInputMessage::parse(json::parse(testCase.body));
        ASSERT_TRUE(parsed);
        EXPECT_EQ(parsed->type, testCase.type);
    }
    EXPECT_FALSE(CaptureInputMessage::parse(json::parse(R"(["captureInputReady"])")));
    EXPECT_FALSE(CaptureInputMessage::parse(json::parse(R"({"type":3})")));

    for (const auto& number : outsideNumbers()) {
        SCOPED_TRACE(number.text);
        const auto remove = CaptureInputMessage::parse(json::parse(std::string(R"({"type":"removeReferencePath","index":)") + number.text + "}"));
        ASSERT_TRUE(remove);
        EXPECT_EQ(remove->type, number.signed64 ? Type::removeReferencePath : Type::unknown);
        if (number.signed64) {
            EXPECT_EQ(remove->index, *number.signed64);
        }
    }

    const auto submit = *CaptureInputMessage::parse(json::parse(R"({"type":"submitTextPrompt","text":" hi ","modelId":7})"));
    EXPECT_EQ(submit.text, " hi ");
    EXPECT_EQ(submit.modelId, std::nullopt);
}

TEST_F(AgentTaskCaptureInputPage, EachReadyGetsAnInitWithTheTrustedPortAndTheNextRevision)
{
    open();
    // Snapshots sent while the page loads count.
    send({{"type", "requestSnapshot"}});
    send({{"type", "requestSnapshot"}});
    const auto before = calls("onSnapshot");
    ASSERT_FALSE(before.empty());
    const auto sent = before.back().at("revision").as_int64();

    send({{"type", "captureInputReady"}});
    auto inits = calls("onInit");
    ASSERT_EQ(inits.size(), 1u);
    const auto& init = inits[0].as_object();
    EXPECT_EQ(init.at("agentTaskDisplayName"), "Tesmar");
    EXPECT_EQ(init.at("port"), 0);
    EXPECT_TRUE(init.at("theme").is_object());
    EXPECT_TRUE(init.at("fonts").is_object());
    const auto& snapshot = init.at("snapshot").as_object();
    EXPECT_EQ(snapshot.at("revision"), sent + 1);
    EXPECT_EQ(snapshot.at("inputModality"), "voice");
    EXPECT_EQ(snapshot.size(), 17u);

    // A reload once the port is trusted; an untrusted one is still none.
    port = {4321, false};
    send({{"type", "captureInputReady"}});
    EXPECT_EQ(calls("onInit").at(0).at("port"), 0);
    port = {4321, true};
    send({{"type", "captureInputReady"}});
    inits = calls("onInit");
    ASSERT_EQ(inits.size(), 1u);
    EXPECT_EQ(inits[0].at("port"), 4321);
    EXPECT_EQ(inits[0].at("snapshot").at("revision"), sent + 3);
}

TEST_F(AgentTaskCaptureInputPage, OnlyTheTrustedPagesMainFrameIsHeard)
{
    open();
    const auto foreign = FileURL::fromPath((home.path() / "elsewhere" / AgentTaskCaptureInputWebView::pagePath).string());
    send({{"type", "captureInputReady"}}, false);
    send({{"type", "captureInputReady"}}, true, foreign);
    send({{"type", "captureInputReady"}}, true, "https://example.com/agent-task-capture-input.html");
    EXPECT_TRUE(calls("onInit").empty());
    send({{"type", "captureInputReady"}});
    EXPECT_EQ(calls("onInit").size(), 1u);
}

TEST_F(AgentTaskCaptureInputPage, TheDragStripComesWithEachLoadAndFollowsThePagesHeader)
{
    open();
    EXPECT_EQ(view().url(), pageURL());
    send({{"type", "captureHeaderExtent"}, {"height", 52}});
    EXPECT_FALSE(controller->hostWebView()->dragArea());
    view().reportNavigation({platform::NavigationResult::Kind::finished, {}});
    env.settle();
    const auto strip = controller->hostWebView()->dragArea();
    ASSERT_TRUE(strip);
    EXPECT_EQ(strip->frame().size.height, 44);
    send({{"type", "captureHeaderExtent"}, {"height", 60}});
    EXPECT_EQ(strip->frame().size.height, 60);
    send({{"type", "captureHeaderExtent"}, {"height", -1}});
    EXPECT_EQ(strip->frame().size.height, 60);
}

// Whatever size or header height the page sends, the panel stays finite and on its screen and the
// header's strip within the page.
TEST_F(AgentTaskCaptureInputPage, PageSizesAndHeaderHeightsStayWithinTheScreenAndThePage)
{
    open();
    view().reportNavigation({platform::NavigationResult::Kind::finished, {}});
    env.settle();
    for (const auto& [width, height] : pageSizeRequests()) {
        SCOPED_TRACE(json::write(width) + " x " + json::write(height));
        send({{"type", "requestCaptureResize"}, {"width", width}, {"height", height}});
        env.fastForwardBy(250ms);
        EXPECT_TRUE(liesOnAScreen(controller->panel()->frame(), platform->windows->screens()))
            << describeFrame(controller->panel()->frame());
    }
    const auto strip = controller->hostWebView()->dragArea();
    ASSERT_TRUE(strip);
    for (const auto& length : pageLengths()) {
        SCOPED_TRACE(json::write(length));
        send({{"type", "captureHeaderExtent"}, {"height", length}});
        const auto frame = strip->frame();
        EXPECT_GT(frame.size.height, 0);
        EXPECT_GE(frame.minY(), 0);
        EXPECT_LE(frame.maxY(), view().bounds().size.height);
    }
    send({{"type", "captureHeaderExtent"}, {"height", 52.5}});
    EXPECT_EQ(strip->frame().size.height, 52.5);
}

TEST_F(AgentTaskCaptureInputPage, ABurstOfModelChangesSendsAtMostTwoSnapshotsTheLastWithTheFinalState)
{
    open();
    calls("onSnapshot");
    for (int change = 1; change <= 20; ++change) {
        controller->viewModel->textPrompt.set("draft " + std::to_string(change));
        env.fastForwardBy(2ms);
    }
    env.fastForwardBy(100ms);
    const auto snapshots = calls("onSnapshot");
    ASSERT_GE(snapshots.size(), 1u);
    EXPECT_LE(snapshots.size(), 2u);
    EXPECT_EQ(snapshots.back().at("textPrompt"), "draft 20");
    if (snapshots.size() == 2) {
        EXPECT_EQ(snapshots[1].at("revision").as_int64(), snapshots[0].at("revision").as_int64() + 1);
    }
}

TEST_F(AgentTaskCaptureInputPage, AudioLevelsAreThinnedWithTheirOwnRevisions)
{
    open();
    for (float level : {0.1f, 0.2f, 0.3f, 0.4f}) {
        controller->viewModel->audioLevel.set(level);
        env.fastForwardBy(10ms);
    }
    env.fastForwardBy(100ms);
    const auto levels = callsWithArguments("onAudioLevel");
    ASSERT_EQ(levels.size(), 2u);
    EXPECT_FLOAT_EQ(float(levels[1].at(0).to_number<double>()), 0.4f);
    EXPECT_EQ(levels[0].at(1), 1);
    EXPECT_EQ(levels[1].at(1), 2);
}

TEST_F(AgentTaskCaptureInputPage, TypedRequestsOpenANewWidgetOnThePanelsScreenOrReachTheOpenOne)
{
    preferModality("text");
    platform->windows->setMouseLocation({2000, 400});
    open();
    ASSERT_TRUE(controller->viewModel->isTextEntryMode.get());
    const auto attached = home.path() / "notes.txt";
    std::ofstream(attached) << "x";
    send({{"type", "filesDropped"}, {"paths", boost::json::array{attached.string()}}});
    send({{"type", "submitTextPrompt"}, {"text", "  Book a flight \n"}, {"modelId", "m-1"}});
    env.fastForwardBy(200ms);
    EXPECT_FALSE(controller->isShowing());
    EXPECT_EQ(controller->viewModel->selectedAgentTaskModelId.get(), "m-1");
    const auto widget = AgentTaskResultWidgetController::shared();
    ASSERT_TRUE(widget && widget->panel());
    const auto frame = widget->panel()->frame();
    EXPECT_EQ(frame.maxX(), 2860);
    EXPECT_EQ(frame.maxY(), 855);
    const auto& page = *widget->webView();
    EXPECT_EQ(page.initialAgentTaskId, "task-1");
    EXPECT_TRUE(page.initiallyProcessing);
    EXPECT_EQ(page.initialAgentTask, "Book a flight");
    EXPECT_EQ(page.initialReferencePaths, std::vector<fs::path>{attached});

    // The open widget hears of the next request without its text.
    open("task-2");
    send({{"type", "submitTextPrompt"}, {"text", "Then a hotel"}});
    env.fastForwardBy(200ms);
    EXPECT_EQ(AgentTaskResultWidgetController::shared(), widget);
    EXPECT_EQ(page.initialAgentTask, "Book a flight");
    using Command = AgentTaskResultPendingWebCommand;
    EXPECT_EQ(widget->pendingWebCommands().back(), (Command{Command::Register{"task-2", {}}}));
}

// The status menu opens the panel with no task id: the task the widget then shows is the one the
// request names, and a spoken request with no audio ends as a failure that widget's page is told,
// rather than as a task processing for good.
TEST_F(AgentTaskCaptureInputPage, ARequestOfAPanelOpenedWithoutAnIdIsTheWidgetsTaskAndItsFailureReachesThatPage)
{
    enum class Ending { typed, spoken, silent };
    backend->script("POST", std::string(AgentTaskCaptureViewModel::processAudioPath), {ScriptedAnswer::json(200, "{}")});
    for (const auto ending : {Ending::typed, Ending::spoken, Ending::silent}) {
        SCOPED_TRACE(static_cast<int>(ending));
        preferModality(ending == Ending::typed ? "text" : "voice");
        open(std::nullopt);
        failures.clear();
        const auto path = std::string(ending == Ending::typed ? AgentTaskCaptureViewModel::processTextPath
                                                              : AgentTaskCaptureViewModel::processAudioPath);
        const auto sentBefore = requestsTo(path).size();
        if (ending == Ending::typed) {
            send({{"type", "submitTextPrompt"}, {"text", "Book a table"}});
        } else {
            if (ending == Ending::spoken)
                hear();
            controller->viewModel->finishCapture();
        }
        env.fastForwardBy(500ms);
        const auto widget = AgentTaskResultWidgetController::shared();
        ASSERT_TRUE(widget && widget->webView());
        const auto shown = widget->webView()->initialAgentTaskId;
        ASSERT_TRUE(shown && !shown->empty());
        EXPECT_TRUE(widget->webView()->initiallyProcessing);
        const auto told = takeCalls(page(*widget->webView()), "window.nuvloAgentTask.onProvisionalTaskFailed");
        const auto sent = requestsTo(path);
        if (ending == Ending::silent) {
            EXPECT_EQ(sent.size(), sentBefore);
            ASSERT_EQ(failures.size(), 1u) << "the task's surfaces are not told";
            EXPECT_EQ(failures[0].at("agentTaskId"), shown->c_str());
            ASSERT_EQ(told.size(), 1u) << "the widget's page is not told the task it shows failed";
            EXPECT_EQ(told[0].at("agentTaskId"), shown->c_str());
            EXPECT_EQ(told[0].at("reason"), "no_audio");
        } else {
            ASSERT_EQ(sent.size(), sentBefore + 1);
            EXPECT_NE(sent.back().body.find(*shown), std::string::npos) << "the request names another task than the widget shows";
            EXPECT_TRUE(told.empty());
        }
        widget->dismiss();
        controller.reset();
        env.settle();
    }
}

TEST_F(AgentTaskCaptureInputPage, ATypingPanelStaysOpenAndSendsNothingWhenTheBackendSaysTheCaptureIsComplete)
{
    preferModality("text");
    open();
    backendSends("agent_task_capture_complete", {});
    env.fastForwardBy(500ms);
    EXPECT_TRUE(controller->isShowing());
    EXPECT_TRUE(requestsTo(std::string(AgentTaskCaptureViewModel::processTextPath)).empty());
    EXPECT_FALSE(AgentTaskResultWidgetController::shared());
    // Blank text submits nothing either.
    send({{"type", "submitTextPrompt"}, {"text", " \n\t"}});
    env.fastForwardBy(200ms);
    EXPECT_TRUE(controller->isShowing());
    EXPECT_FALSE(controller->viewModel->isSubmittingTextPrompt.get());
}

TEST_F(AgentTaskCaptureInputPage, TheModelMenuIsSizedForItsOptionsAndItsChoiceReachesTheModel)
{
    open();
    const auto options = [](std::size_t count, const char* category) {
        boost::json::array models;
        for (std::size_t index = 0; index < count; ++index)
            models.push_back(boost::json::object{{"id", "m" + std::to_string(index)}, {"displayName", "Model"}, {"category", category}});
        return models;
    };
    const boost::json::object anchor{{"x", 10}, {"y", 20}, {"width", 30}, {"height", 16}};
    for (const auto& [count, height] : std::vector<std::pair<std::size_t, double>>{{1, 70}, {8, 258}, {9, 260}}) {
        SCOPED_TRACE(count);
        send({{"type", "showNativeModelPicker"}, {"models", options(count, "api")}, {"selectedModelId", nullptr}, {"anchorRect", anchor}});
        EXPECT_EQ(picker().contentSize(), (platform::Size{210, height}));
        EXPECT_TRUE(picker().isShown());
    }
    const auto first = controller->modelPickerPopover();
    boost::json::array mixed{boost::json::object{{"id", "c"}, {"displayName", "Custom"}, {"category", "custom"}},
                             boost::json::object{{"id", "l"}, {"displayName", "Local"}, {"category", "local"}}};
    send({{"type", "showNativeModelPicker"}, {"models", mixed}, {"selectedModelId", "l"}, {"anchorRect", anchor}});
    EXPECT_FALSE(first->isShown());
    auto& menu = dynamic_cast<ModelPickerMenu&>(*picker().contentView());
    using Section = ModelPickerMenu::Section;
    EXPECT_EQ(menu.sections(), (std::vector<Section>{{"Local Models", {{"l", "Local", true}}}, {"Custom Models", {{"c", "Custom", false}}}}));
    EXPECT_TRUE(menu.hasDivider());

    calls("onSnapshot");
    EXPECT_TRUE(menu.select("c"));
    env.fastForwardBy(100ms);
    EXPECT_EQ(controller->viewModel->selectedAgentTaskModelId.get(), "c");
    EXPECT_FALSE(controller->modelPickerPopover());
    EXPECT_EQ(calls("onSnapshot").back().at("selectedModelId"), "c");

    const auto apiOnly = AgentTaskCaptureModelPickerPopover::make({{"a", "A", "api"}, {"b", "B", "custom"}}, std::nullopt);
    EXPECT_EQ(apiOnly->sections().front().title, "API Models");
    EXPECT_FALSE(apiOnly->hasDivider());
}

TEST_F(AgentTaskCaptureInputPage, PastedImagesAreAttachedAllOrNoneWithAWarningAndABeep)
{
    open();
    std::vector<DevLogEntry> warnings;
    const auto tap = DevLogger::shared().tap([&](const DevLogEntry& entry) {
        if (entry.level == DevLogLevel::warning)
            warnings.push_back(entry);
    });
    boost::json::array eleven;
    for (int image = 0; image < 11; ++image)
        eleven.emplace_back(onePixelPNG);
    send({{"type", "savePastedImages"}, {"dataUrls", eleven}});
    EXPECT_TRUE(controller->viewModel->referencePaths.get().empty());
    EXPECT_EQ(platform->application->beepCount(), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(warnings[0].text.find("[AgentTaskCaptureInput] Could not save pasted images: ") != std::string::npos);
    EXPECT_EQ(warnings[0].context, "AgentTaskCapture");

    send({{"type", "savePastedImages"}, {"dataUrls", boost::json::array{onePixelPNG, onePixelPNG}}});
    const auto attached = controller->viewModel->referencePaths.get();
    ASSERT_EQ(attached.size(), 2u);
    EXPECT_TRUE(attached[0].filename().string().starts_with("capture_paste"));
    EXPECT_EQ(platform->application->beepCount(), 1);
}

// Decoding and converting pasted images runs on the pool: the main thread hands the paste over
// and is free at once, and the files are attached when they are written.
TEST_F(AgentTaskCaptureInputPage, PastedImagesAreConvertedOffTheMainThread)
{
    open();
    const auto side = 3072;
    const auto bitmap = platform::Bitmap::make(side, side, std::vector<platform::Pixel>(std::size_t(side) * side, {0, 128, 255}));
    const auto large = "data:image/png;base64," + base64Encoded(bitmap->pngImage()->data);
    const auto start = std::chrono::steady_clock::now();
    view().postScriptMessage(AgentTaskCaptureInputWebView::handlerName,
                             {{"type", "savePastedImages"}, {"dataUrls", boost::json::array(3, boost::json::value(large))}},
                             pageURL(), true);
    env.runUntilIdle();
    // Three 9-megapixel images take seconds to decode and encode; handing them over takes no time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(750));
    env.settle();
    const auto attached = controller->viewModel->referencePaths.get();
    ASSERT_EQ(attached.size(), 3u);
    const auto written = platform::Bitmap::decode(platform->fileSystem->readFile(attached[2]).value());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->width(), side);
    EXPECT_EQ(written->pixel(side - 1, side - 1), (platform::Pixel{0, 128, 255}));
}

// A drop on the panel, or the page's list of dropped paths, attaches only absolute paths of what
// was dropped: never a relative one read against the client's working folder.
TEST_F(AgentTaskCaptureInputPage, ADropAttachesOnlyTheAbsolutePathsOfWhatWasDropped)
{
    open();
    const auto folder = home.path() / "dropped";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "a b.txt") << "x";
    platform::DraggingInfo all;
    for (const auto& item : droppedItems(folder))
        all.fileURLs.push_back(item.url);
    view().drag(platform::headless::DragPhase::entered, all);
    view().drag(platform::headless::DragPhase::perform, all);
    env.settle();
    EXPECT_EQ(controller->viewModel->referencePaths.get(), std::vector<fs::path>{folder / "a b.txt"});

    send({{"type", "filesDropped"}, {"paths", boost::json::array{"..", ".", "tmp", "a b.txt", "../etc/passwd"}}});
    EXPECT_EQ(controller->viewModel->referencePaths.get(), std::vector<fs::path>{folder / "a b.txt"});
}

TEST_F(AgentTaskCaptureInputPage, OnlyAttachedReferencesAreOpenedOrRemovedAndThePickerRunsOnce)
{
    open();
    const auto notes = home.path() / "notes.txt";
    std::ofstream(notes) << "x";
    fs::create_directories(home.path() / "folder");
    for (int drop = 0; drop < 2; ++drop)
        send({{"type", "filesDropped"}, {"paths", boost::json::array{notes.string()}}});
    EXPECT_EQ(controller->viewModel->referencePaths.get(), std::vector<fs::path>{notes});

    send({{"type", "openReferencePath"}, {"path", (home.path() / "other.txt").string()}});
    EXPECT_TRUE(platform->workspace->openedFiles().empty());
    send({{"type", "openReferencePath"}, {"path", notes.string()}});
    EXPECT_EQ(platform->workspace->openedFiles(), std::vector<fs::path>{notes});
    for (int index : {-1, 1}) {
        send({{"type", "removeReferencePath"}, {"index", index}});
        EXPECT_EQ(controller->viewModel->referencePaths.get().size(), 1u) << index;
    }

    send({{"type", "pickReferenceFiles"}});
    send({{"type", "pickReferenceFiles"}});
    const auto& panels = platform->filePanels->openPanels();
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0]->title(), "Attach Files or Folders");
    panels[0]->choose({FileURL::fromPath((home.path() / "folder").string())});
    EXPECT_EQ(controller->viewModel->referencePaths.get().size(), 1u);
    env.fastForwardBy(100ms);
    const auto references = calls("onSnapshot").back().at("referencePaths").as_array();
    ASSERT_EQ(references.size(), 2u);
    EXPECT_EQ(references[0].at("isDirectory"), false);
    EXPECT_EQ(references[1].at("isDirectory"), true);
    EXPECT_FALSE(controller->referenceFilePicker());
}

// A reference is exactly the file the system would read, and opens only as the one open policy
// allows: documents and folders open, anything that could run is only revealed.
TEST_F(AgentTaskCaptureInputPage, ReferencesNameOneFileAndOpenThroughTheOpenPolicy)
{
    open();
    const auto folder = home.path() / "G";
    fs::create_directories(folder / "Folder");
    for (const auto* name : {"doc.txt", "tool.sh"})
        std::ofstream(folder / name) << "x";
    std::ofstream(folder / "run") << "#!/bin/sh\n";
    fs::permissions(folder / "run", fs::perms::owner_exec, fs::perm_options::add);
    const auto in = [&](std::string_view name) { return (folder / std::string(name)).string(); };
    const std::string nulDoc = in(std::string_view("doc.txt\0.png", 12));
    send({{"type", "filesDropped"}, {"paths", boost::json::array{in("doc.txt"), in("tool.sh"), in("run"), in("Folder")}}});
    const std::vector<fs::path> references{in("doc.txt"), in("tool.sh"), in("run"), in("Folder")};
    ASSERT_EQ(controller->viewModel->referencePaths.get(), references);

    // A malformed message, a reference to reveal or to open, or one that does nothing.
    enum class Act { malformed, open, reveal, nothing };
    struct Case {
        boost::json::object message;
        Act act;
        std::string acted;
    };
    const std::vector<Case> cases{
        {{{"type", "filesDropped"}, {"paths", boost::json::array{nulDoc}}}, Act::malformed, ""},
        {{{"type", "filesDropped"}, {"paths", boost::json::array{in(std::string_view("tool.sh\0", 8)), in("doc.txt")}}},
         Act::malformed, ""},
        {{{"type", "openReferencePath"}, {"path", nulDoc}}, Act::malformed, ""},
        {{{"type", "openReferencePath"}, {"path", in(std::string_view("run\0.txt", 8))}}, Act::malformed, ""},
        {{{"type", "openReferencePath"}, {"path", in("tool.sh")}}, Act::reveal, in("tool.sh")},
        {{{"type", "openReferencePath"}, {"path", in("run")}}, Act::reveal, in("run")},
        {{{"type", "openReferencePath"}, {"path", in("doc.txt")}}, Act::open, in("doc.txt")},
        {{{"type", "openReferencePath"}, {"path", in("Folder")}}, Act::open, in("Folder")},
        {{{"type", "openReferencePath"}, {"path", in("Folder/../doc.txt")}}, Act::nothing, ""},
    };
    const auto& workspace = *platform->workspace;
    for (const auto& c : cases) {
        SCOPED_TRACE(boost::json::serialize(c.message));
        EXPECT_EQ(CaptureInputMessage::parse(c.message)->type == Type::unknown, c.act == Act::malformed);
        const auto opened = workspace.openedFiles().size();
        const auto revealed = workspace.revealed().size();
        send(c.message);
        EXPECT_EQ(controller->viewModel->referencePaths.get(), references);
        const auto newlyOpened = std::vector(workspace.openedFiles().begin() + std::ptrdiff_t(opened), workspace.openedFiles().end());
        const auto newlyRevealed =
            std::vector(workspace.revealed().begin() + std::ptrdiff_t(revealed), workspace.revealed().end());
        EXPECT_EQ(newlyOpened, c.act == Act::open ? std::vector<fs::path>{c.acted} : std::vector<fs::path>{});
        EXPECT_EQ(newlyRevealed, c.act == Act::reveal ? std::vector<std::vector<fs::path>>{{c.acted}}
                                                      : std::vector<std::vector<fs::path>>{});
    }
    EXPECT_TRUE(workspace.openedURLs().empty());
}

TEST_F(AgentTaskCaptureInputPage, CommandWCancelsWhateverElseIsHeldAndCommandMMiniaturises)
{
    open();
    const auto number = controller->panel()->windowNumber();
    auto key = [&](const char* characters, platform::KeyModifiers modifiers) {
        return platform->keyEvents->send({.modifiers = modifiers, .characters = characters, .charactersIgnoringModifiers = characters,
                                          .windowNumber = number},
                                         platform::headless::KeyEventTarget::thisApplication);
    };
    EXPECT_TRUE(key("w", platform::KeyModifiers::none));
    EXPECT_FALSE(key("m", platform::KeyModifiers::command));
    EXPECT_TRUE(controller->panel()->isMiniaturized());
    const auto model = controller->viewModel;
    EXPECT_FALSE(key("W", platform::KeyModifiers::command | platform::KeyModifiers::shift));
    EXPECT_FALSE(controller->isShowing());
    EXPECT_EQ(model->statusMessage.get(), "Canceled");
    EXPECT_TRUE(model->hasCompleted);
}

TEST_F(AgentTaskCaptureInputPage, AnAppearanceChangeReThemesThePageAndAsksForASize)
{
    open();
    takeCalledFunctions(view());
    int sizeRequests = 0;
    const auto sizes = controller->viewModel->sizeUpdateRequest.subscribe([&](const platform::Size&) { ++sizeRequests; });
    controller->refreshAppearance();
    EXPECT_EQ(takeCalledFunctions(view()), (std::vector<std::string>{"window.nuvloAgentTaskCapture.onThemeChanged",
                                                                     "window.nuvloAgentTaskCapture.onFontsChanged"}));
    EXPECT_EQ(sizeRequests, 1);
}

} // namespace
} // namespace nuvlo::testing
