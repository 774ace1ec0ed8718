// The state of the "Upload Audio File" window and its three operations: reading the picked
// file's size and playing time, uploading the file for transcription, and turning a failure into
// one message for the user. Knows nothing of the page. Main thread only; made with make(), and
// its tasks hold it weakly.
#pragma once

#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "App/Transcription/AudioFileDurationReader.h"
#include "Platform/Runtime/Clock.h"
#include "Platform/Runtime/EventSubject.h"
#include "Platform/Runtime/Observable.h"
#include "Platform/Runtime/TaskScope.h"

namespace nuvlo {

class APIClient;

class AudioFileUploadViewModel : public std::enable_shared_from_this<AudioFileUploadViewModel> {
public:
    static constexpr runtime::Duration durationTimeLimit = std::chrono::seconds(5);

    // Uploads through `client`, the shared one when none is given; reads durations with `readDuration`.
    static std::shared_ptr<AudioFileUploadViewModel> make(APIClient* client = nullptr,
                                                          AudioFileDurationReader::Read readDuration = {});
    ~AudioFileUploadViewModel();
    AudioFileUploadViewModel(const AudioFileUploadViewModel&) = delete;
    AudioFileUploadViewModel& operator=(const AudioFileUploadViewModel&) = delete;

    // Published state; each change made through publish() first sends objectWillChange.
    runtime::EventSubject<> objectWillChange;
    runtime::Observable<std::optional<std::filesystem::path>> selectedFileURL;
    runtime::Observable<std::optional<std::string>> fileSize;
    runtime::Observable<std::optional<double>> fileDuration;
    runtime::Observable<std::string> description;
    runtime::Observable<std::string> selectedLanguage{"auto"};
    runtime::Observable<bool> isUploading{false};
    runtime::Observable<std::string> uploadStatus{"Preparing upload..."};
    runtime::Observable<std::optional<std::string>> transcriptionResult;
    runtime::Observable<bool> showError{false};
    runtime::Observable<std::string> errorMessage;

    template <class T, class V> void publish(runtime::Observable<T>& property, V&& value)
    {
        objectWillChange.send();
        property.set(T(std::forward<V>(value)));
    }

    bool canUpload() const { return selectedFileURL.get().has_value(); }

    // The size of the selected file now and its playing time later; the values of a file picked
    // before are cleared first. Nothing without a selected file.
    void loadFileDetails();
    // Reads the playing time off the main thread; one that has not arrived within 5 s is abandoned.
    void loadAudioDuration(const std::filesystem::path& path);
    boost::asio::awaitable<void> uploadFile();
    void handleUploadError(const std::exception_ptr& error);

private:
    AudioFileUploadViewModel(APIClient& client, AudioFileDurationReader::Read readDuration);

    APIClient& client_;
    AudioFileDurationReader::Read readDuration_;
    runtime::TaskScope tasks_{"AudioFileUploadViewModel"};
};

} // namespace nuvlo
