#include "App/Board/NuvloBoardVoiceCapture.h"

#include <exception>

#include "App/AgentTaskResult/AgentTaskResultPageServices.h"
#include "App/Board/NuvloBoardWebView.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/Cancellation.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Services/APIClient/APIClient.h"
#include "Services/AudioProcessing/AudioCaptureService/AudioCaptureService.h"
#include "Services/AudioProcessing/AudioCaptureService/ValidationSyntheticAudioCaptureSource.h"
#include "Services/AudioUpload/MultipartFormBody.h"

namespace nuvlo {

namespace {

using Surface = NuvloBoardVoiceCaptureSurface;

struct BoardVoiceSurfaceTraits {
    const char* flowContext;
    const char* stateEvent;
    const char* finishedEvent;
    const char* uploadPath;
    const char* fileName;
};

const BoardVoiceSurfaceTraits& boardVoiceTraits(Surface surface)
{
    static const BoardVoiceSurfaceTraits home{"nuvlo_board_home", "onVoiceCaptureState", "onVoiceCaptureFinished",
                                              "/api/v1/nuvlo-board/home/transcribe", "home_turn.wav"};
    static const BoardVoiceSurfaceTraits conversation{
        "nuvlo_board_conversation", "onConversationVoiceCaptureState", "onConversationVoiceCaptureFinished",
        "/api/v1/nuvlo-board/conversation/transcribe", "conversation_turn.wav"};
    return surface == Surface::home ? home : conversation;
}

class BoardUploadFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

NuvloBoardVoiceCapture::NuvloBoardVoiceCapture(NuvloBoardWebView& board)
    : board_(board)
    , audio_(AudioCaptureService::make(nullptr, audio::ValidationSyntheticAudioCaptureSource::configuredForCurrentRuntime(
                                                    *platform::environment().fileSystem)))
{
}

NuvloBoardVoiceCapture::~NuvloBoardVoiceCapture()
{
    release();
    tasks_.close();
}

bool NuvloBoardVoiceCapture::handle(std::string_view type, const boost::json::object&)
{
    struct Command {
        const char* type;
        Surface surface;
        int action; // 0 start, 1 stop, 2 cancel
    };
    static constexpr Command commands[] = {
        {"startHomeVoiceCapture", Surface::home, 0},           {"stopHomeVoiceCapture", Surface::home, 1},
        {"cancelHomeVoiceCapture", Surface::home, 2},          {"startConversationVoiceCapture", Surface::conversation, 0},
        {"stopConversationVoiceCapture", Surface::conversation, 1}, {"cancelConversationVoiceCapture", Surface::conversation, 2}};
    for (const auto& command : commands) {
        if (type != command.type)
            continue;
        if (command.action == 0)
            startVoiceCapture(command.surface);
        else
            finishVoiceCapture(command.surface, command.action == 2);
        return true;
    }
    return false;
}

std::uint64_t NuvloBoardVoiceCapture::supersede()
{
    if (const auto task = std::exchange(voiceCaptureTask_, std::nullopt))
        tasks_.cancel(*task);
    return ++generation_;
}

void NuvloBoardVoiceCapture::startVoiceCapture(Surface surface)
{
    if (released_)
        return;
    if (activeSurface_) {
        emitState(surface, "error", "Another NuvloBoard voice capture is already active.");
        emitFinished(surface, std::nullopt, "capture_already_active");
        return;
    }
    activeSurface_ = surface;
    const auto generation = supersede();
    emitState(surface, "starting");
    voiceCaptureTask_ = tasks_.spawn("board voice start", runStart(board_.weak_from_this(), surface, generation));
}

boost::asio::awaitable<void> NuvloBoardVoiceCapture::runStart(std::weak_ptr<NuvloBoardWebView> weak, Surface surface,
                                                              std::uint64_t generation)
{
    std::shared_ptr<AudioCaptureService> audio;
    if (auto board = weak.lock())
        audio = board->voice().audio_;
    if (!audio)
        co_return;
    std::exception_ptr failure;
    try {
        const std::optional<std::string> flow = boardVoiceTraits(surface).flowContext;
        auto starting = audio->startRecording(flow);
        co_await std::move(starting);
    } catch (...) {
        failure = std::current_exception();
    }
    const auto board = weak.lock();
    auto* current = stillDriving(board.get(), generation, failure);
    if (!current || current->activeSurface_ != surface)
        co_return;
    auto& self = *current;
    if (!failure) {
        self.emitState(surface, "recording");
        co_return;
    }
    self.activeSurface_.reset();
    self.fail(surface, runtime::describeFailure(failure, "The microphone could not start."));
}

void NuvloBoardVoiceCapture::finishVoiceCapture(Surface surface, bool canceled)
{
    if (released_ || activeSurface_ != surface)
        return;
    const auto generation = supersede();
    voiceCaptureTask_ =
        tasks_.spawn("board voice finish", runFinish(board_.weak_from_this(), surface, canceled, generation));
}

boost::asio::awaitable<void> NuvloBoardVoiceCapture::runFinish(std::weak_ptr<NuvloBoardWebView> weak, Surface surface,
                                                               bool canceled, std::uint64_t generation)
{
    std::string recording;
    APIClient* client = nullptr;
    {
        auto board = weak.lock();
        if (!board)
            co_return;
        auto& self = board->voice();
        const auto& traits = boardVoiceTraits(surface);
        self.audio_->stopRecording(false, std::string(traits.flowContext), std::nullopt);
        if (canceled) {
            self.audio_->clearRecordingData();
            self.activeSurface_.reset();
            self.emitState(surface, "idle");
            self.emitFinished(surface, std::nullopt, "canceled");
            co_return;
        }
        self.emitState(surface, "processing");
        recording = self.audio_->recordingData();
        if (recording.empty()) {
            self.activeSurface_.reset();
            self.emitState(surface, "error", "No audio captured");
            self.emitFinished(surface, std::nullopt, "no_audio");
            co_return;
        }
        self.audio_->clearRecordingData();
        client = &AgentTaskResultPageServices::installed().client();
    }
    std::optional<std::string> text;
    std::exception_ptr failure;
    try {
        auto uploading = uploadVoiceTranscription(*client, std::move(recording), surface);
        text = co_await std::move(uploading);
    } catch (...) {
        failure = std::current_exception();
    }
    const auto board = weak.lock();
    auto* current = stillDriving(board.get(), generation, failure);
    if (!current)
        co_return;
    auto& self = *current;
    self.activeSurface_.reset();
    if (text) {
        self.emitState(surface, "idle");
        self.emitFinished(surface, *text, std::nullopt);
    } else {
        self.fail(surface, runtime::describeFailure(failure, "Transcription upload failed"));
    }
}

boost::asio::awaitable<std::string> NuvloBoardVoiceCapture::uploadVoiceTranscription(APIClient& client,
                                                                                     std::string audioData,
                                                                                     Surface surface)
{
    const auto& traits = boardVoiceTraits(surface);
    MultipartFormBody form(MultipartFormBody::freshBoundary());
    APIRequest request;
    request.method = "POST";
    request.path = traits.uploadPath;
    request.headers.set("Content-Type", form.contentType());
    request.timeout = std::chrono::seconds(60);
    request.waitsForBackend = false;
    // The recorder's bytes as they are.
    request.body = std::move(form).finishWithFile("audio_file", traits.fileName, "audio/wav", audioData);
    auto sending = client.send(std::move(request));
    const auto response = co_await std::move(sending);
    if (response.status < 200 || response.status > 299)
        throw BoardUploadFailure("Transcription upload failed");
    const auto reply = json::parse(response.body);
    if (!reply.is_object())
        throw BoardUploadFailure("Invalid transcription response");
    const auto& fields = reply.get_object();
    const auto* success = fields.if_contains("success");
    const auto* transcription = fields.if_contains("transcription");
    const bool succeeded = success && success->is_bool() && success->get_bool();
    std::string text = transcription && transcription->is_string() ? std::string(transcription->get_string()) : "";
    if (succeeded && !text.empty())
        co_return text;
    const auto* code = fields.if_contains("error_code");
    throw BoardUploadFailure(code && code->is_string() ? std::string(code->get_string()) : "transcription_failed");
}

NuvloBoardVoiceCapture* NuvloBoardVoiceCapture::stillDriving(NuvloBoardWebView* board, std::uint64_t generation,
                                                             const std::exception_ptr& failure)
{
    // A cancel or a newer capture took over; a cancellation is no failure to report.
    if (!board || !board->voice().isCurrent(generation) || (failure && runtime::isCancellation(failure)))
        return nullptr;
    return &board->voice();
}

void NuvloBoardVoiceCapture::release()
{
    if (std::exchange(released_, true))
        return;
    if (const auto task = std::exchange(voiceCaptureTask_, std::nullopt))
        tasks_.cancel(*task);
    ++generation_;
    if (const auto surface = std::exchange(activeSurface_, std::nullopt)) {
        audio_->stopRecording(false, std::string(boardVoiceTraits(*surface).flowContext), std::nullopt);
        audio_->clearRecordingData();
    }
}

void NuvloBoardVoiceCapture::fail(Surface surface, const std::string& description)
{
    emitState(surface, "error", description);
    emitFinished(surface, std::nullopt, description);
}

void NuvloBoardVoiceCapture::emitState(Surface surface, const char* state, std::optional<std::string> error)
{
    boost::json::object payload{{"state", state}};
    if (error)
        payload["error"] = *error;
    board_.emitBridgeCallback(boardVoiceTraits(surface).stateEvent, payload);
}

void NuvloBoardVoiceCapture::emitFinished(Surface surface, std::optional<std::string> transcription,
                                          std::optional<std::string> error)
{
    boost::json::object payload;
    if (transcription)
        payload["transcription"] = *transcription;
    if (error)
        payload["error"] = *error;
    board_.emitBridgeCallback(boardVoiceTraits(surface).finishedEvent, payload);
}

} // namespace nuvlo
