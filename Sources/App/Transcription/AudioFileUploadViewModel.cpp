#include "App/Transcription/AudioFileUploadViewModel.h"

#include <atomic>
#include <stdexcept>

#include <boost/asio/post.hpp>

#include "App/Transcription/AudioFileDisplayText.h"
#include "Models/TranscriptionResponse.h"
#include "Platform/FileSystem.h"
#include "Platform/JSON/Coding.h"
#include "Platform/PlatformEnvironment.h"
#include "Platform/Runtime/AsyncStream.h"
#include "Platform/Runtime/FailureDescription.h"
#include "Platform/Runtime/Runtime.h"
#include "Platform/Runtime/Sleep.h"
#include "Services/APIClient/APIClient.h"
#include "Services/APIClient/APIError.h"
#include "Services/AudioUpload/AudioFileUpload.h"
#include "Support/Logging/DebugPrint.h"
#include "Support/TextChecks.h"

namespace nuvlo {

namespace {

using Weak = std::weak_ptr<AudioFileUploadViewModel>;

std::string detailText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const APIError& failure) {
        switch (failure.kind()) {
        case APIError::Kind::connectionFailed: return "Connection failed: " + failure.payload();
        case APIError::Kind::decodingFailed: return "Could not decode the server response";
        case APIError::Kind::serverError: return "Server error (Status " + std::to_string(failure.statusCode().value_or(0)) + ")";
        case APIError::Kind::serverMessage: return failure.payload();
        case APIError::Kind::invalidResponse: return "Invalid response from server";
        case APIError::Kind::backendNotAvailable: return "The transcription server is currently unavailable";
        case APIError::Kind::invalidURL: return "Invalid URL for audio file";
        }
        return failure.what();
    } catch (...) {
        return runtime::describeFailure(error, "Unknown error");
    }
}

// Reads on the background pool; the wait can be cancelled, and then the read is interrupted.
boost::asio::awaitable<double> readOffMain(AudioFileDurationReader::Read read, std::filesystem::path path)
{
    auto made = runtime::AsyncStream<double>::make(runtime::StreamBound{1, runtime::StreamOverflow::dropNewest});
    auto stream = std::move(made.first);
    auto result = made.second;
    auto interrupted = std::make_shared<std::atomic<bool>>(false);
    result->onTermination([interrupted] { interrupted->store(true); });
    boost::asio::post(runtime::Runtime::current().backgroundExecutor(), [read, path, result, interrupted] {
        try {
            result->yield(read(path, *interrupted));
            result->finish();
        } catch (const std::exception& error) {
            result->fail(std::make_exception_ptr(std::runtime_error(error.what())));
        }
    });
    const auto seconds = co_await stream.next();
    if (!seconds)
        throw std::runtime_error("The read ended without a duration");
    co_return *seconds;
}

} // namespace

std::shared_ptr<AudioFileUploadViewModel> AudioFileUploadViewModel::make(APIClient* client,
                                                                         AudioFileDurationReader::Read readDuration)
{
    return std::shared_ptr<AudioFileUploadViewModel>(new AudioFileUploadViewModel(
        client ? *client : APIClient::shared(), readDuration ? std::move(readDuration) : AudioFileDurationReader::read));
}

AudioFileUploadViewModel::AudioFileUploadViewModel(APIClient& client, AudioFileDurationReader::Read readDuration)
    : client_(client)
    , readDuration_(std::move(readDuration))
{
}

AudioFileUploadViewModel::~AudioFileUploadViewModel() { tasks_.close(); }

void AudioFileUploadViewModel::loadFileDetails()
{
    const auto path = selectedFileURL.get();
    if (!path)
        return;
    // Nothing of an earlier file stays on show for this one.
    publish(fileSize, std::nullopt);
    publish(fileDuration, std::nullopt);
    if (const auto status = platform::environment().fileSystem->status(*path))
        publish(fileSize, AudioFileDisplayText::byteCount(status->size));
    else
        debugPrint("Error getting file size: The file “" + path->filename().string() + "” couldn’t be opened.");
    loadAudioDuration(*path);
}

void AudioFileUploadViewModel::loadAudioDuration(const std::filesystem::path& path)
{
    const auto reading = tasks_.spawn(
        "read duration", [](Weak weak, AudioFileDurationReader::Read read, std::filesystem::path path) -> boost::asio::awaitable<void> {
            double seconds = 0;
            std::exception_ptr failure;
            try {
                seconds = co_await readOffMain(std::move(read), std::move(path));
            } catch (...) {
                failure = std::current_exception();
            }
            if (failure) {
                debugPrint("Error getting duration: " + runtime::describeFailure(failure, "Unknown error"));
                co_return;
            }
            if (auto self = weak.lock())
                self->publish(self->fileDuration, seconds);
        }(weak_from_this(), readDuration_, path));
    tasks_.spawn("abandon duration", [](Weak weak, runtime::TaskId reading) -> boost::asio::awaitable<void> {
        co_await runtime::sleepFor(durationTimeLimit);
        if (auto self = weak.lock())
            self->tasks_.cancel(reading);
    }(weak_from_this(), reading));
}

boost::asio::awaitable<void> AudioFileUploadViewModel::uploadFile()
{
    const auto path = selectedFileURL.get();
    if (!path)
        co_return;
    auto self = shared_from_this();
    publish(isUploading, true);
    publish(uploadStatus, "Uploading audio file...");
    publish(transcriptionResult, std::nullopt);
    publish(showError, false);
    publish(errorMessage, "");
    publish(uploadStatus, "Uploading audio file to server...");
    const auto& text = description.get();
    std::optional<std::string> sentDescription = text.empty() ? std::nullopt : std::optional(text);
    std::string body;
    std::exception_ptr failure;
    try {
        body = co_await uploadAudioFile(client_, *path, selectedLanguage.get(), std::move(sentDescription));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        handleUploadError(failure);
        co_return;
    }
    publish(uploadStatus, "Processing transcription...");
    std::optional<std::string> transcript;
    try {
        transcript = json::decodeJSON<TranscriptionResponse>(body).text;
    } catch (const std::exception&) {
        // A backend that answers with plain text is shown as it is.
        if (isValidUTF8(body))
            transcript = body;
    }
    if (!transcript) {
        handleUploadError(std::make_exception_ptr(APIError::decodingFailed("Could not decode response")));
        co_return;
    }
    publish(transcriptionResult, std::move(transcript));
    publish(isUploading, false);
}

void AudioFileUploadViewModel::handleUploadError(const std::exception_ptr& error)
{
    publish(isUploading, false);
    publish(errorMessage, "Failed to upload file: " + detailText(error));
    publish(showError, true);
}

} // namespace nuvlo
