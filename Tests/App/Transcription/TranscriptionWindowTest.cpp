#include "App/Transcription/TranscriptionWindowTest.h"

#include "App/Transcription/AudioFileUploadWindowController.h"
#include "App/Transcription/TranscriptionWebView.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/SettingsCaches.h"
#include "Support/Appearance/AestheticSystem.h"
#include "Support/WebView/FileURL.h"

namespace nuvlo::testing {

namespace fs = std::filesystem;

TranscriptionWindowTest::TranscriptionWindowTest()
    : previousLocale_(icu::Locale::getDefault())
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(icu::Locale("en_US"), status);
    platform->mainBundle = platform::headless::HeadlessBundle::forExecutable(home / "NuvloClient.app/Contents/MacOS/NuvloClient");
    platform::installEnvironment(platform->environment());
    const fs::path fixtures = fs::path(NUVLO_SOURCE_DIR) / "Tests/App/Transcription/Fixtures";
    fs::create_directories(assets() / "src/entries");
    for (const char* page : {"transcription-widget.html", "audio-file-upload.html"})
        fs::copy_file(fixtures / page, assets() / "src/entries" / page);
    AestheticSystem::restoreInitialValues();
}

TranscriptionWindowTest::~TranscriptionWindowTest()
{
    if (controller && controller->isWidgetOpen())
        controller->hide();
    env.settle();
    controller.reset();
    AudioFileUploadWindowController::retainedInstance().reset();
    env.settle();
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale::setDefault(previousLocale_, status);
}

fs::path TranscriptionWindowTest::assets() const
{
    return *platform->mainBundle->resourcePath() / "TranscriptionWidgetWebAssets";
}

std::string TranscriptionWindowTest::pageURL(const std::string& page) const
{
    return FileURL::fromPath((assets() / "src/entries" / page).string());
}

void TranscriptionWindowTest::open(TranscriptionSettings settings, bool autoStart)
{
    if (!service().isConnected.get())
        connectQuietly();
    client().settingsCaches().cachedTranscriptionSettings.replace(std::move(settings));
    controller = std::make_shared<TranscriptionWindowController>(
        TranscriptionWindowController::Services{service().shared_from_this(), &hotkeys});
    controller->show(autoStart);
    env.settle();
}

void TranscriptionWindowTest::openReady(TranscriptionSettings settings)
{
    open(std::move(settings));
    widgetReady();
    env.fastForwardBy(std::chrono::milliseconds(50));
    takeWidgetEvents();
}

std::shared_ptr<platform::headless::HeadlessWebView> TranscriptionWindowTest::pageView() const
{
    if (!controller || !controller->reactWebView())
        return nullptr;
    return std::dynamic_pointer_cast<platform::headless::HeadlessWebView>(controller->reactWebView()->webView());
}

std::shared_ptr<platform::headless::HeadlessWindow> TranscriptionWindowTest::panel() const
{
    return controller ? std::dynamic_pointer_cast<platform::headless::HeadlessWindow>(controller->panel()) : nullptr;
}

bool TranscriptionWindowTest::post(const std::shared_ptr<platform::headless::HeadlessWebView>& view,
                                   const std::string& handler, boost::json::object body, std::string frameURL,
                                   bool isMainFrame)
{
    const bool delivered = view && view->postScriptMessage(handler, std::move(body), frameURL, isMainFrame);
    env.settle();
    return delivered;
}

std::vector<boost::json::object> TranscriptionWindowTest::takeEventCalls(platform::headless::HeadlessWebView& view,
                                                                        const std::string& function)
{
    std::vector<boost::json::object> events;
    for (const auto& evaluation : view.pendingEvaluations()) {
        if (evaluation.kind != platform::headless::Evaluation::Kind::callAsync || evaluation.script != function + "(event)")
            continue;
        events.push_back(evaluation.arguments.at("event").as_object());
        view.completeEvaluation(evaluation.identifier, nullptr);
    }
    return events;
}

std::vector<boost::json::object> TranscriptionWindowTest::takeFunctionCalls(platform::headless::HeadlessWebView& view,
                                                                           const std::string& expression)
{
    std::vector<boost::json::object> events;
    for (const auto& evaluation : view.pendingEvaluations()) {
        const auto& script = evaluation.script;
        if (evaluation.kind != platform::headless::Evaluation::Kind::evaluate || !script.starts_with(expression + "("))
            continue;
        const auto argument = script.substr(expression.size() + 1, script.size() - expression.size() - 2);
        events.push_back(json::parse(argument).as_object());
        view.completeEvaluation(evaluation.identifier, nullptr);
    }
    return events;
}

std::vector<boost::json::object> TranscriptionWindowTest::takeWidgetEvents()
{
    env.runUntilIdle();
    auto view = pageView();
    return view ? takeEventCalls(*view, TranscriptionWebView::pageFunction) : std::vector<boost::json::object>{};
}

std::vector<std::string> TranscriptionWindowTest::typesOf(const std::vector<boost::json::object>& events)
{
    std::vector<std::string> types;
    for (const auto& event : events)
        types.emplace_back(event.at("type").as_string());
    return types;
}

void TranscriptionWindowTest::recordInWidget()
{
    receiveEvent("transcription_model_ready", "");
    postToWidget({{"type", "toggleRecording"}});
    feedAudio();
    ASSERT_TRUE(model().isRecording.get());
}

} // namespace nuvlo::testing
