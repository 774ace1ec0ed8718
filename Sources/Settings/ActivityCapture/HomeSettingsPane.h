// The settings window's wiring of the home pane: one page over settings that other owners keep.
// Every update rebuilds the whole picture from the owners; of overlapping updates only the newest
// reaches the page.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>

#include "Settings/ActivityCapture/HomeSettingsFields.h"
#include "Settings/ActivityCapture/ReactHomeQuickToggleField.h"
#include "Settings/Shell/SettingsPaneOf.h"

namespace nuvlo {

class ReactHomeSettingsWebView;
class ActivityCaptureSettingsViewModel;
class AmbientSuggestionSettingsViewModel;
class MeetingDetectionSettingsViewModel;
class ReasoningSettingsViewModel;
struct SetupAssistantPendingStateModel;

class HomeSettingsPane final : public SettingsPaneOf<HomeSettingsPane> {
public:
    HomeSettingsPane(SettingsPaneHost& host, std::shared_ptr<ReasoningSettingsViewModel> reasoningDefaults,
                     std::shared_ptr<ActivityCaptureSettingsViewModel> activityCapture,
                     std::shared_ptr<MeetingDetectionSettingsViewModel> meetingDetection,
                     std::shared_ptr<AmbientSuggestionSettingsViewModel> proactiveSuggestions);

    void attach(const std::shared_ptr<platform::WebView>& webView) override;
    void detach() override;

private:
    boost::asio::awaitable<void> loadHomeSettingsAndSendInit();
    boost::asio::awaitable<HomeSettingsFields> buildHomeSettingsFields();
    // Builds the fields under a new generation; none when a newer build started or the bridge is gone.
    boost::asio::awaitable<std::optional<HomeSettingsFields>> buildCurrentHomeSettingsFields();
    boost::asio::awaitable<void> performHomeToggleUpdate(std::string requestId, ReactHomeQuickToggleField field, bool value);
    boost::asio::awaitable<bool> applyHomeToggle(ReactHomeQuickToggleField field, bool value);
    boost::asio::awaitable<bool> putHomeBehaviorFlag(std::string key, bool value);
    boost::asio::awaitable<void> performHomeSelectedModelUpdate(std::string requestId, std::string modelId);
    boost::asio::awaitable<void> performHomeSelectedTranscriptionModelUpdate(std::string requestId, std::string modelId);
    boost::asio::awaitable<void> performHomeReportProblem(std::string requestId);
    bool isListedHomeReasoningModel(const std::string& modelId) const;
    // A snapshot under the generation rule, then "success" or "error" with `failure`.
    // Answers `bridge`, the page that asked.
    boost::asio::awaitable<void> answerHomeUpdate(std::shared_ptr<ReactHomeSettingsWebView> bridge, std::string requestId,
                                                  bool succeeded, std::string failure);

    std::shared_ptr<ReactHomeSettingsWebView> homeWebView;
    // The other panes' models, whose settings this pane shows and changes too.
    std::shared_ptr<ReasoningSettingsViewModel> reasoningDefaultsViewModel;
    std::shared_ptr<ActivityCaptureSettingsViewModel> activityCaptureViewModel;
    std::shared_ptr<MeetingDetectionSettingsViewModel> meetingDetectionViewModel;
    std::shared_ptr<AmbientSuggestionSettingsViewModel> proactiveSuggestionsViewModel;
    std::shared_ptr<SetupAssistantPendingStateModel> homeSetupAssistantPendingStateModel;
    std::int64_t homeLoadGeneration = 0;
};

} // namespace nuvlo
