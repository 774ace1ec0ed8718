// The engine of one writing-assistant session, one per window: the captured context, the
// instruction, the streamed draft with its reasoning, refinement and editing, the model choice,
// the completion paste and the sizes the window should take. Every published field changes
// through publish(), which first sends objectWillChange. Main thread only; made with make(), and
// its tasks hold it weakly.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "App/AssistantSession/AssistantSessionStatus.h"
#include "App/AssistantSession/AssistantStreamingState.h"
#include "Models/AssistantSessionSettings.h"
#include "Models/ModelServiceInfo.h"
#include "Models/ReasoningSettingsModel.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/Subscription.h"
#include "Platform/Runtime/TaskScope.h"
#include "Platform/Workspace.h"
#include "Services/TextSelection/TextSelectionResult.h"

namespace nuvlo::net {
struct HttpLineStream;
}

namespace nuvlo {

class APIClient;
class AudioCaptureService;

class AssistantSessionViewModel : public std::enable_shared_from_this<AssistantSessionViewModel> {
public:
    using Status = AssistantSessionStatus;
    using Size = std::pair<double, double>;

    static constexpr Size collapsedSize{260, 87};
    static constexpr runtime::Duration sizeUpdateThrottleInterval = std::chrono::milliseconds(300);
    static constexpr runtime::Duration uploadTimeout = std::chrono::seconds(600);
    static constexpr runtime::Duration requestTimeout = std::chrono::seconds(60);
    static constexpr runtime::Duration cleanupTimeout = std::chrono::seconds(5);
    static constexpr runtime::Duration activationWait = std::chrono::milliseconds(1500);
    static constexpr const char* flowContext = "assistantSession";

    // Talks to the backend through `client`, the shared one when none is given; records with a
    // capture of its own (no event socket).
    static std::shared_ptr<AssistantSessionViewModel> make(APIClient* client = nullptr);
    ~AssistantSessionViewModel();
    AssistantSessionViewModel(const AssistantSessionViewModel&) = delete;
    AssistantSessionViewModel& operator=(const AssistantSessionViewModel&) = delete;

    runtime::EventSubject<> objectWillChange;
    runtime::Observable<Status> ocrStatus{Status::idle};
    runtime::Observable<Status> transcriptionStatus{Status::idle};
    runtime::Observable<Status> assistantSessionStatus{Status::idle};
    runtime::Observable<std::optional<std::string>> errorMessage;
    runtime::Observable<std::string> combinedResult;
    // The draft: the streamed answer outside the reasoning tags.
    runtime::Observable<std::string> assistantOutput;
    runtime::Observable<std::optional<std::string>> thinkingContent;
    runtime::Observable<bool> isRecording{false};
    runtime::Observable<float> audioLevel{0.0f};
    runtime::Observable<std::int64_t> elapsedSeconds{0};
    runtime::Observable<std::string> transcriptionText;
    runtime::Observable<std::optional<std::string>> transcriptionProgressMessage;
    runtime::Observable<std::optional<double>> transcriptionProgressFraction;
    // The window stays open after the draft is complete.
    runtime::Observable<bool> shouldPersistUI{false};
    runtime::Observable<double> currentIdealTextHeight{120};
    runtime::Observable<bool> isResultChromeCollapsed{false};
    runtime::Observable<bool> hasTextSelection{false};
    runtime::Observable<std::optional<TextSelectionResult>> selectionContext;
    runtime::Observable<std::optional<std::string>> detectedApplicationName;
    runtime::Observable<std::optional<AssistantSessionPasteOutcome>> pasteOutcome;
    runtime::Observable<std::optional<std::string>> pasteTargetApplicationName;
    runtime::Observable<bool> isRefinementMode{false};
    runtime::Observable<std::int64_t> iterationCount{0};
    runtime::Observable<bool> showRefinementIndicator{false};
    // Each increase asks the page to open its typed-refinement input.
    runtime::Observable<std::int64_t> typedRefinementRequestSerial{0};
    runtime::Observable<AssistantSessionInputMode> inputMode{AssistantSessionInputMode::speak};
    runtime::Observable<std::string> typedInstruction;
    runtime::Observable<bool> typedInputSubmissionRequested{false};
    // The instruction is final; the main flow waits for it.
    runtime::Observable<bool> inputCommitted{false};
    runtime::Observable<std::optional<std::string>> selectedModelId;
    runtime::Observable<std::vector<ModelServiceInfo>> availableModels;
    runtime::Observable<std::vector<ModelServiceInfo>> localModels;
    runtime::Observable<std::vector<ModelServiceInfo>> apiModels;
    runtime::Observable<bool> useApiModels{false};
    runtime::Observable<bool> isLoadingModels{false};
    runtime::Observable<bool> sampleSaved{false};
    runtime::Observable<bool> savingSample{false};
    runtime::Observable<bool> isEditMode{false};
    runtime::Observable<std::string> editableContent;
    // The context text: the backend's reading of the screenshot, or the given text. Published
    // too, as the page offers typing only once it is there.
    runtime::Observable<std::optional<std::string>> ocrText;

    template <class T, class V> void publish(runtime::Observable<T>& property, V&& value)
    {
        objectWillChange.send();
        property.set(T(std::forward<V>(value)));
    }

    // The window follows each width and height sent here.
    runtime::EventSubject<double, double> idealSizeUpdateRequest;
    // The application in front when the hot key started the session: the paste target.
    std::optional<platform::RunningApplication> pasteSourceApplication;
    // The backend's paste decision from the last line of the answer.
    std::optional<std::string> pasteDecision;
    std::optional<std::string> sessionId;
    double currentIdealWidgetWidth = 400;
    double currentIdealWidgetHeight = 400;
    double expandedResultWidgetWidth = 520;
    double expandedResultWidgetHeight = 250;
    // Installed by the window to miniaturise itself.
    std::function<void()> onMinimize;
    bool isCanceled = false;
    std::optional<AssistantStreamingState> streamingState;
    const std::shared_ptr<AudioCaptureService>& audioCaptureService() const { return audioCaptureService_; }
    // The client it was made with; none for the shared one.
    APIClient* client() const { return client_; }

    // Model list and sizes.
    boost::asio::awaitable<void> loadModelsIfNeeded();
    boost::asio::awaitable<void> loadModels();
    void setResultChromeCollapsed(bool collapsed);
    void updateIdealSizes(bool shouldPersist);
    void scheduleThrottledSizeUpdate();
    void performSizeUpdate();
    // The text on the general pasteboard (styled with RTF, or plain), then the paste keystroke
    // into whichever application is in front.
    void pasteRichAssistantSession(const std::string& text);
    void pasteAssistantSession(const std::string& text);
    // Empties the general pasteboard and puts the markdown's styled text there: its characters as
    // text and, with `withRTF`, the RTF of the whole styled text.
    static void putStyledText(const std::string& markdown, bool withRTF);

    // The main flow: from a screenshot (the hot key), or from a given instruction and context.
    boost::asio::awaitable<void> startAssistantSessionFlow(std::string activityImagePath,
                                                           std::optional<TextSelectionResult> preDetectedSelection);
    boost::asio::awaitable<void> startAssistantSessionFlowFromSetup(std::string instruction, std::string contextText,
                                                                    std::optional<std::string> modelId);
    boost::asio::awaitable<void> switchInputMode(AssistantSessionInputMode mode);
    // Ends the spoken instruction (commits it), or a spoken refinement (sends it).
    void stopRecording();
    // Cancels the flow, stops its recording, deletes the backend session and asks the window to close.
    void cancelOperation();
    // The window closed: the session's work under way ends and nothing of it acts later (no
    // draft, status, paste or close request); a backend clean-up already under way goes on.
    void endWithWindow();
    // Completes once every task of the session has ended, the backend clean-up included.
    boost::asio::awaitable<void> settled();
    Size idealWindowSizeForCurrentModality() const;

    // The instruction uploads and the clean-up; failures land in the state.
    boost::asio::awaitable<void> uploadAudioAndStreamAssistantSession(std::string sessionId, std::string audioData,
                                                                      std::optional<std::string> modelId);
    boost::asio::awaitable<void> uploadInstructionTextAndStreamAssistantSession(std::string sessionId,
                                                                                std::optional<std::string> instructionText,
                                                                                std::optional<std::string> modelId);
    boost::asio::awaitable<void> cleanupBackendSession(std::string sessionId);
    // The message shown for a refused exchange, from its first body line and status.
    static std::string parseErrorMessage(std::string_view text, int statusCode);

    // The answer stream and the token splitter.
    boost::asio::awaitable<void> processStreamingResponse(net::HttpLineStream& stream);
    void processStreamingToken(std::string_view token, bool isFinal);
    void flushStreamingBuffer(bool isFinal);
    void updateUIFromStreamingState(bool isFinal);
    void handleAutoActions();

    // Refinement.
    void enterRefinementMode();
    boost::asio::awaitable<void> startRefinementRecording();
    void discardRefinementRecordingForTypedInput();
    boost::asio::awaitable<void> processRefinementText(std::string text);
    boost::asio::awaitable<void> processRefinementAudio();
    void handleError(std::string message);

    // Editing, samples and the completion paste.
    void enterEditMode();
    void applyEdits();
    void saveAsSample(std::optional<std::string> explicitContent);
    boost::asio::awaitable<bool> performCompletionPaste(AssistantOutputPasteMode mode);

private:
    using Weak = std::weak_ptr<AssistantSessionViewModel>;

    explicit AssistantSessionViewModel(APIClient* client);
    APIClient& api() const;
    void initialize();
    void followRecordingFlag(bool recording);
    void sendSize(Size size);
    void applyModalityResize();
    // Runs `task` as a task of its own (cancelled by cancelOperation()) and waits for its end.
    boost::asio::awaitable<void> runCancellable(runtime::TaskId& slot, const char* name, boost::asio::awaitable<void> task);
    bool cancelledNow() const;

    boost::asio::awaitable<void> runStartStream(std::string activityImagePath);
    boost::asio::awaitable<std::string> startSessionFromText(std::string contextText);
    boost::asio::awaitable<void> awaitInputCommit();
    void startMicrophoneForInstruction();
    boost::asio::awaitable<void> uploadInstruction(std::string sessionId, std::string contentType, std::string body);
    boost::asio::awaitable<void> streamInstructionAnswer(std::string sessionId, std::string contentType, std::string body);
    boost::asio::awaitable<void> processRefinementStreamDirectly(std::optional<std::string> instructionText);
    boost::asio::awaitable<void> readRefinementAnswer(net::HttpLineStream& stream);
    // How an answer's lines ended: at a complete line (succeeded or failed), at the end of the
    // body, or at the session's cancellation.
    struct AnswerEnd {
        bool succeeded = false;
        bool cancelled = false;
        std::string latestTranscription;
    };
    boost::asio::awaitable<AnswerEnd> readAnswerLines(net::HttpLineStream& stream, bool readsIterations);
    // Settings for the paste after a draft; none when they cannot be read.
    boost::asio::awaitable<std::optional<ReasoningSettingsModel>> fetchPasteSettings();
    boost::asio::awaitable<bool> activateAndAwaitFrontmost(platform::RunningApplication application);
    void postKeystroke(bool withShift);

    APIClient* client_;
    std::shared_ptr<AudioCaptureService> audioCaptureService_;
    std::vector<runtime::Subscription> cancellables_;
    runtime::TaskId timerTask_ = 0;
    std::optional<runtime::TimePoint> recordingStartDate_;
    // None: the distant past.
    std::optional<runtime::TimePoint> lastSizeUpdateTime_;
    bool pendingSizeUpdate_ = false;
    runtime::TaskId sizeUpdateTask_ = 0;
    runtime::TaskId ocrStreamingTask_ = 0;
    runtime::TaskId audioUploadTask_ = 0;
    // Wakes a waiting awaitInputCommit() when the session is cancelled.
    std::function<void()> wakeCommitWait_;
    runtime::TaskScope tasks_{"AssistantSessionViewModel"};
};

} // namespace nuvlo
