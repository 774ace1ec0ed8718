// A spoken turn for the board's home composer or the conversation composer: the page starts,
// stops or cancels it, this view's own recorder captures it, and the recording goes to the
// backend's board transcription for its text. One capture at a time per board web view; a newer
// start or finish supersedes the task before it, and a superseded task reports nothing. Belongs to
// one board web view; main thread only.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class APIClient;
class AudioCaptureService;
class NuvloBoardWebView;

enum class NuvloBoardVoiceCaptureSurface { home, conversation };

class NuvloBoardVoiceCapture {
public:
    explicit NuvloBoardVoiceCapture(NuvloBoardWebView& board);
    ~NuvloBoardVoiceCapture();

    // The voice messages; false for any other type.
    bool handle(std::string_view type, const boost::json::object& body);

    void startVoiceCapture(NuvloBoardVoiceCaptureSurface surface);
    void finishVoiceCapture(NuvloBoardVoiceCaptureSurface surface, bool canceled);
    // The board goes: a running capture stops unsent, its recording is emptied and its task
    // cancelled; the page hears nothing more.
    void release();

    // The transcription of `audioData`, uploaded as the surface's WAV part; throws with the
    // failure's description.
    static boost::asio::awaitable<std::string> uploadVoiceTranscription(APIClient& client, std::string audioData,
                                                                        NuvloBoardVoiceCaptureSurface surface);

    const std::optional<NuvloBoardVoiceCaptureSurface>& activeVoiceCaptureSurface() const { return activeSurface_; }
    const std::shared_ptr<AudioCaptureService>& audioCaptureService() const { return audio_; }

private:
    void emitState(NuvloBoardVoiceCaptureSurface surface, const char* state, std::optional<std::string> error = {});
    void emitFinished(NuvloBoardVoiceCaptureSurface surface, std::optional<std::string> transcription,
                      std::optional<std::string> error);
    void fail(NuvloBoardVoiceCaptureSurface surface, const std::string& description);
    // Cancels the current task; the next one gets a new generation.
    std::uint64_t supersede();
    bool isCurrent(std::uint64_t generation) const { return !released_ && generation == generation_; }
    // The board's capture while the task of `generation` still drives it and was not cancelled.
    static NuvloBoardVoiceCapture* stillDriving(NuvloBoardWebView* board, std::uint64_t generation,
                                                const std::exception_ptr& failure);

    static boost::asio::awaitable<void> runStart(std::weak_ptr<NuvloBoardWebView> weak,
                                                 NuvloBoardVoiceCaptureSurface surface, std::uint64_t generation);
    static boost::asio::awaitable<void> runFinish(std::weak_ptr<NuvloBoardWebView> weak,
                                                  NuvloBoardVoiceCaptureSurface surface, bool canceled,
                                                  std::uint64_t generation);

    NuvloBoardWebView& board_;
    std::shared_ptr<AudioCaptureService> audio_;
    std::optional<NuvloBoardVoiceCaptureSurface> activeSurface_;
    std::optional<runtime::TaskId> voiceCaptureTask_;
    std::uint64_t generation_ = 0;
    bool released_ = false;
    runtime::TaskScope tasks_{"NuvloBoardVoiceCapture"};
};

} // namespace nuvlo
