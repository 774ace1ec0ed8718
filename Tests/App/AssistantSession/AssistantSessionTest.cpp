#include "App/AssistantSession/AssistantSessionTest.h"

#include <fmt/format.h>

#include "App/AssistantOutputHistory/AssistantOutputHistoryWindowController.h"
#include "App/AssistantSession/AssistantSessionWebView.h"
#include "App/AssistantSession/AssistantSessionWindowController.h"
#include "Platform/PlatformEnvironment.h"

namespace nuvlo::testing {

using namespace std::chrono_literals;

AssistantSessionTest::AssistantSessionTest()
{
    AssistantSessionWebView::hostOptions() = [] { return NuvloWebViewConfigurationFactory::Options{}; };
    auto& notifications = *platform::environment().notifications;
    for (const auto* name : {"CloseAssistantSessionWidgetRequest", "AssistantOutputHistoryDidUpdate", "RecordingStateChanged"})
        observers_.push_back(notifications.addObserver(name, [this, name](const platform::Notification&) { ++notifications_[name]; }));
    runningApplications(targetPid);
}

AssistantSessionTest::~AssistantSessionTest()
{
    AssistantSessionWindowController::sharedController().reset();
    AssistantOutputHistoryWindowController::sharedController().reset();
    AssistantSessionWebView::hostOptions() = WebViewBackendAccess::defaultOptions;
    model.reset();
    observers_.clear();
    env.settle();
}

std::shared_ptr<AssistantSessionViewModel> AssistantSessionTest::makeModel()
{
    model = AssistantSessionViewModel::make(&client());
    engine_ = platform->audioEngines->engines().back();
    engine_->scriptInputFormats({*platform::audio::AudioFormat::float32(16000, 1)});
    model->pasteSourceApplication = target();
    env.settle();
    return model;
}

void AssistantSessionTest::speak(std::size_t frames)
{
    env.settle();
    deliverFromAudioThread(*engine_, sineBuffers(440, 0.5, 16000, 1, frames, 160));
}

void AssistantSessionTest::drive(runtime::Duration span, runtime::Duration step)
{
    for (runtime::Duration done{}; done < span; done += step) {
        env.settle();
        env.fastForwardBy(step);
    }
    env.settle();
}

void AssistantSessionTest::modelSettings(std::string_view pasteMode, bool closeOnInsert)
{
    backend->seedSettings("/settings/models",
                          fmt::format(R"({{"persistence_duration":30,"vision_model":"v","language_model":"l",)"
                                      R"("reasoning_model":"r","transcription_model":"t","use_api_models":false,)"
                                      R"("close_assistant_session_on_insert":{},"assistant_output_paste_mode":"{}",)"
                                      R"("use_region_selection":false}})",
                                      closeOnInsert, pasteMode));
}

platform::RunningApplication AssistantSessionTest::target() const
{
    platform::RunningApplication notes;
    notes.processIdentifier = targetPid;
    notes.bundleIdentifier = "com.example.Notes";
    notes.localizedName = "Notes";
    return notes;
}

int AssistantSessionTest::ownPid() const { return int(platform::environment().processInfo->processIdentifier()); }

void AssistantSessionTest::runningApplications(int frontPid, bool targetTerminated)
{
    auto notes = target();
    notes.isTerminated = targetTerminated;
    runningApplications(frontPid, {notes});
}

void AssistantSessionTest::runningApplications(int frontPid, std::vector<platform::RunningApplication> first)
{
    platform::RunningApplication calendar;
    calendar.processIdentifier = thirdPid;
    calendar.bundleIdentifier = "com.example.Calendar";
    calendar.localizedName = "Calendar";
    platform::RunningApplication self;
    self.processIdentifier = ownPid();
    self.bundleIdentifier = "com.nuvlo.client";
    self.localizedName = "NuvloClient";
    auto running = std::move(first);
    running.push_back(calendar);
    running.push_back(self);
    for (auto& application : running)
        application.isActive = application.processIdentifier == frontPid && !application.isTerminated;
    platform->workspace->setRunningApplications(std::move(running));
}

int AssistantSessionTest::notificationCount(const std::string& name) const
{
    const auto found = notifications_.find(name);
    return found == notifications_.end() ? 0 : found->second;
}

} // namespace nuvlo::testing
