// The recorder that a dictation drives: the microphone capture service adopts it, and tests put
// their own recorder in its place.
#pragma once

#include <map>
#include <optional>
#include <string>

#include <boost/asio/awaitable.hpp>
#include <boost/json/object.hpp>

namespace nuvlo {

class TranscriptionAudioCaptureControlling {
public:
    virtual ~TranscriptionAudioCaptureControlling() = default;

    // Whether the recording holds any audio, counted before it is stopped.
    virtual bool hasCapturedAudioData() const = 0;
    virtual boost::asio::awaitable<void> prepareRecordingPipelineIfAuthorized() = 0;
    virtual boost::asio::awaitable<void> startRecording(std::optional<std::string> flowContext) = 0;
    virtual void cancelRecordingStartup() = 0;
    virtual void stopRecording(bool sendAudioData, std::optional<std::string> flowContext,
                               std::optional<boost::json::object> context) = 0;
    // Stops like stopRecording and returns the recorded samples, whether sent or not, so that a
    // recording whose hand-over fails is not lost.
    virtual std::string stopRecordingReturningAudio(bool sendAudioData) = 0;
    // "app_name", "window_title" and "task_category" of the upload.
    virtual std::map<std::string, std::optional<std::string>>& recordingContextInfo() = 0;
};

} // namespace nuvlo
