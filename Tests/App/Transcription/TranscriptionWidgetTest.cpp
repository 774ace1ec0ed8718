#include "App/Transcription/TranscriptionWidgetTest.h"

#include "Platform/JSON/JSONWriter.h"
#include "Platform/PlatformEnvironment.h"
#include "Services/APIClient/APIClient.h"
#include "Services/Settings/SettingsCaches.h"

namespace nuvlo::testing {

TranscriptionWidgetTest::TranscriptionWidgetTest()
{
    platform->workspace->setRunningApplications(
        {{.processIdentifier = frontmostPID, .localizedName = "Notes", .isActive = true}});
    platform->screenCapture->setOnScreenWindows({{.ownerPID = 1, .name = "Other"},
                                                 {.ownerPID = frontmostPID, .name = ""},
                                                 {.ownerPID = frontmostPID, .name = "Groceries"},
                                                 {.ownerPID = frontmostPID, .name = "Later"}});
    for (const char* name : {"RecordingStateChanged", "CloseTranscriptionWidgetRequest", "MinimizedStateChanged"})
        observers_.push_back(platform->notifications->addObserver(
            name, [this](const platform::Notification& notification) { notifications_.push_back(notification); }));
}

TranscriptionWidgetTest::~TranscriptionWidgetTest()
{
    viewModel.reset();
    env.settle();
}

void TranscriptionWidgetTest::makeViewModel(TranscriptionSettings settings)
{
    connectQuietly();
    client().settingsCaches().cachedTranscriptionSettings.replace(std::move(settings));
    viewModel = TranscriptionWidgetViewModel::make(service().shared_from_this(), nullptr, &hotkeys);
}

std::shared_ptr<platform::headless::HeadlessAudioEngine> TranscriptionWidgetTest::engine() const
{
    return platform->audioEngines->engines().back();
}

std::unique_ptr<StartedTask<void>> TranscriptionWidgetTest::initialize(bool autoStart)
{
    auto task = std::make_unique<StartedTask<void>>(viewModel->initialize(autoStart));
    env.settle();
    return task;
}

void TranscriptionWidgetTest::feedAudio() { deliverFromAudioThread(*engine(), sineBuffers(440, 0.5, 48000, 1, 4800, 1024)); }

void TranscriptionWidgetTest::startRecordingRunning()
{
    auto initialized = initialize(true);
    feedAudio();
    ASSERT_TRUE(initialized->done());
    ASSERT_EQ(viewModel->recordingLifecycle.get(), TranscriptionRecordingLifecycle::recording);
}

void TranscriptionWidgetTest::receiveEvent(const std::string& event, const std::string& data)
{
    receive(boost::json::object{{"event", event}, {"data", data}});
    env.settle();
}

std::vector<platform::Notification> TranscriptionWidgetTest::posted(const std::string& name) const
{
    std::vector<platform::Notification> matching;
    for (const auto& notification : notifications_)
        if (notification.name == name)
            matching.push_back(notification);
    return matching;
}

} // namespace nuvlo::testing
