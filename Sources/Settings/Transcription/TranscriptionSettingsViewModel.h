// The dictation settings record as published values, behind the transcription pane and, as a
// second instance, the meeting-automation pane. Each update shows its new value at once and then
// changes only its own field of the record as the backend holds it, in its turn among every writer
// of that record; it reports a plain success flag, the panes choose the words. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "Models/TranscriptionModelUnloadDelay.h"
#include "Models/TranscriptionSettings.h"
#include "Models/TranscriptionTextReplacementRule.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/TaskScope.h"
#include "Services/Settings/LoadChangeOrder.h"
#include "Services/Transcription/TranscriptionModelOption.h"

namespace nuvlo {

class APIClient;

class TranscriptionSettingsViewModel : public std::enable_shared_from_this<TranscriptionSettingsViewModel> {
public:
    // Starts loading the model lists; the load keeps the instance alive until it ends.
    static std::shared_ptr<TranscriptionSettingsViewModel> make(APIClient& api);
    TranscriptionSettingsViewModel(const TranscriptionSettingsViewModel&) = delete;
    TranscriptionSettingsViewModel& operator=(const TranscriptionSettingsViewModel&) = delete;

    // The model choices: API model ids first, then local names.
    runtime::Observable<std::vector<std::string>> availableModels;
    runtime::Observable<std::vector<TranscriptionModelOption>> apiModels;
    runtime::Observable<std::vector<TranscriptionModelOption>> localModels;
    runtime::Observable<std::string> selectedModel;
    runtime::Observable<TranscriptionModelUnloadDelay> selectedUnloadDelay{TranscriptionModelUnloadDelay::minutes1};
    runtime::Observable<bool> autoPasteTranscription{false};
    runtime::Observable<bool> autoCloseOnPaste{false};
    runtime::Observable<std::string> transcriptionLanguage{"en"};
    runtime::Observable<bool> enablePushToTalk{false};
    runtime::Observable<std::int64_t> pushToTalkThresholdMs{750};
    runtime::Observable<bool> autoRetranscribeOnStop{false};
    runtime::Observable<bool> autoRetranscribeDuringRecording{false};
    runtime::Observable<std::int64_t> retranscribeWindowMinutes{10};
    runtime::Observable<bool> autoAnalyzeOnComplete{false};
    runtime::Observable<std::vector<std::string>> autoAnalyzeModes;
    runtime::Observable<std::string> autoAnalyzeCustomInstructions;
    runtime::Observable<std::string> autoAnalyzeTiming{"after"};
    runtime::Observable<bool> liveTranscriptionByDefault{true};
    runtime::Observable<std::vector<TranscriptionTextReplacementRule>> textReplacements;
    // From the meeting-detection settings, not the record.
    runtime::Observable<bool> startMeetingDetectionAtStartup{false};

    // Reads the record into the fields and the client's cache; false (nothing changed) when it
    // cannot be read or decoded. Reads the start-up flag either way.
    boost::asio::awaitable<bool> loadSettings();
    // Fills the model lists and settles the selection. Never fails: each list that cannot be read
    // stays empty and is logged.
    boost::asio::awaitable<void> loadModels();
    // Reads the meeting-detection start-up flag; a failed read keeps the field.
    boost::asio::awaitable<void> loadMeetingDetectionStartup();

    // Each update returns whether the backend stored it. Where it rolls back, a failure shows the
    // old value again; the others keep the new value after a failure.
    // The selection rolls back; its model-settings write is not part of the result.
    boost::asio::awaitable<bool> updateSelectedModel(std::string modelId);
    boost::asio::awaitable<bool> updateUnloadDelay(TranscriptionModelUnloadDelay delay);
    boost::asio::awaitable<bool> updateAutoPaste(bool enabled);
    // After a stored change the record is read once more into the cache.
    boost::asio::awaitable<bool> updateAutoCloseOnPaste(bool enabled);
    boost::asio::awaitable<bool> updatePushToTalk(bool enabled);
    // Stored as given; the pane bounds it.
    boost::asio::awaitable<bool> updatePushToTalkThreshold(std::int64_t thresholdMs);
    // Stored in the order given, unchecked.
    boost::asio::awaitable<bool> updateTextReplacements(std::vector<TranscriptionTextReplacementRule> rules);
    // On also switches meeting detection on; off leaves it. A stored change refreshes the status item.
    boost::asio::awaitable<bool> updateMeetingDetectionStartup(bool enabled);

    // The meeting automation; only the live-transcription default rolls back.
    boost::asio::awaitable<bool> updateAutoRetranscribeOnStop(bool enabled);
    boost::asio::awaitable<bool> updateAutoRetranscribeDuringRecording(bool enabled);
    // At least 1 minute, and at most what fits the record in seconds.
    boost::asio::awaitable<bool> updateRetranscribeWindowMinutes(std::int64_t minutes);
    boost::asio::awaitable<bool> updateAutoAnalyzeOnComplete(bool enabled);
    // On appends the mode unless it is there; off removes every entry equal to it.
    boost::asio::awaitable<bool> updateAutoAnalyzeMode(std::string mode, bool isOn);
    boost::asio::awaitable<bool> updateAutoAnalyzeCustomInstructions(std::string instructions);
    boost::asio::awaitable<bool> updateAutoAnalyzeTiming(std::string timing);
    boost::asio::awaitable<bool> updateLiveTranscriptionByDefault(bool enabled);

private:
    explicit TranscriptionSettingsViewModel(APIClient& api);

    template <class T>
    using Field = runtime::Observable<T> TranscriptionSettingsViewModel::*;
    using RecordChange = std::function<void(TranscriptionSettings&)>;

    static boost::asio::awaitable<void> loadModelsKeepingAlive(std::shared_ptr<TranscriptionSettingsViewModel> self);
    void applyTranscriptionSettings(const TranscriptionSettings& settings);
    // Publishes `value` in `field` at once, then writes `change` in the record's turn; after a
    // failure `field` shows its old value again when `rollsBack`.
    template <class T>
    boost::asio::awaitable<bool> update(Field<T> field, T value, RecordChange change, bool rollsBack);
    // The same where the record's field takes the published value as it is.
    template <class T>
    boost::asio::awaitable<bool> update(Field<T> field, T TranscriptionSettings::*recordField, T value, bool rollsBack);
    // The record read, changed and written; false on any failure.
    boost::asio::awaitable<bool> changeRecord(RecordChange change);

    APIClient& api;
    // The record's loads read after the changes under way, and again when one begins while they
    // read: a late load never undoes a change made meanwhile.
    LoadChangeOrder recordOrder_;
    // The same for the start-up flag, which the meeting-detection settings keep; shared with every
    // other pane that loads or changes them.
    LoadChangeOrder& startupOrder_;
    runtime::TaskScope tasks_{"TranscriptionSettingsViewModel"};
};

} // namespace nuvlo
