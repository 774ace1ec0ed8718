// The upload window's model against the stand-in backend: the texts it shows for a file, its
// playing time read off the main thread within a time limit, and what each answer of an upload
// leaves on show, in virtual time.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <future>

#include <unicode/locid.h>

#include "App/Transcription/AudioFileDisplayText.h"
#include "App/Transcription/AudioFileUploadViewModel.h"
#include "Support/AudioCaptureTest.h"

namespace nuvlo::testing {
namespace {

using namespace std::chrono_literals;
using platform::headless::FileOperation;

class AudioFileUploadViewModelTests : public EventSocketTest {
protected:
    AudioFileUploadViewModelTests()
        : previousLocale_(icu::Locale::getDefault())
    {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(icu::Locale("en_US"), status);
    }
    ~AudioFileUploadViewModelTests() override
    {
        model.reset();
        env.settle();
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previousLocale_, status);
    }

    void backendUp()
    {
        backend->serveBackendRoutes();
        run(client().updatePortAndCheckStatus());
        ASSERT_TRUE(client().isBackendAvailable());
    }

    void select(const std::filesystem::path& path) { model->publish(model->selectedFileURL, path); }
    void upload() { run(model->uploadFile()); }

    std::size_t linesStartingWith(const std::string& prefix) const
    {
        std::size_t count = 0;
        for (const auto& line : printedLines())
            count += line.starts_with(prefix);
        return count;
    }

    std::shared_ptr<AudioFileUploadViewModel> model = AudioFileUploadViewModel::make(&client());

private:
    icu::Locale previousLocale_;
};

TEST_F(AudioFileUploadViewModelTests, SizesAndPlayingTimesReadAsTheUserExpects)
{
    struct Size {
        std::int64_t bytes;
        const char* text;
    };
    for (const auto& c : {Size{512'000, "512 KB"}, Size{3'200'000, "3.2 MB"}, Size{2'000'000'000, "2,000 MB"},
                          Size{999, "1 KB"}})
        EXPECT_EQ(AudioFileDisplayText::byteCount(c.bytes), c.text) << c.bytes;
    struct Duration {
        double seconds;
        std::optional<std::string> text;
    };
    for (const auto& c : {Duration{3723, "1h 2m 3s"}, Duration{3600, "1h"}, Duration{62.9, "1m 2s"},
                          Duration{0, std::nullopt}, Duration{-3, std::nullopt}, Duration{std::nan(""), std::nullopt},
                          Duration{1e111, std::nullopt}, Duration{9.3e18, std::nullopt}})
        EXPECT_EQ(AudioFileDisplayText::duration(c.seconds), c.text) << c.seconds;
}

TEST_F(AudioFileUploadViewModelTests, APickedWaveFileGetsItsSizeAndPlayingTimeAndForgetsTheFileBefore)
{
    const auto wave = spokenFixturePath();
    select(wave);
    model->loadFileDetails();
    env.settle();
    const auto contents = readSoundFile(wave);
    ASSERT_TRUE(model->fileDuration.get());
    EXPECT_NEAR(*model->fileDuration.get(), double(contents.frames()) / contents.sampleRate, 0.05);
    EXPECT_EQ(model->fileSize.get(), AudioFileDisplayText::byteCount(std::int64_t(std::filesystem::file_size(wave))));

    // A file that is not there and not audio: nothing of the one before stays.
    select(home / "gone.wav");
    model->loadFileDetails();
    env.settle();
    EXPECT_FALSE(model->fileSize.get());
    EXPECT_FALSE(model->fileDuration.get());
    EXPECT_EQ(linesStartingWith("Error getting file size: "), 1u);
    EXPECT_EQ(linesStartingWith("Error getting duration: "), 1u);
}

TEST_F(AudioFileUploadViewModelTests, APlayingTimeNotReadWithinFiveSecondsIsAbandoned)
{
    // A read that hangs until the test lets it go.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    auto reads = std::make_shared<std::atomic<int>>(0);
    model = AudioFileUploadViewModel::make(&client(), [released, reads](const std::filesystem::path&, const std::atomic<bool>&) {
        ++*reads;
        released.wait();
        return 12.0;
    });
    select(home.write("slow.wav", "RIFF"));
    model->loadFileDetails();
    env.fastForwardBy(4900ms);
    EXPECT_EQ(linesStartingWith("Error getting duration: "), 0u);
    env.fastForwardBy(200ms);
    EXPECT_EQ(linesStartingWith("Error getting duration: "), 1u);
    release.set_value();
    env.settle();
    EXPECT_EQ(reads->load(), 1);
    EXPECT_FALSE(model->fileDuration.get());
    EXPECT_EQ(linesStartingWith("Error getting duration: "), 1u);
    EXPECT_EQ(model->fileSize.get(), "0 KB");
}

TEST_F(AudioFileUploadViewModelTests, EachAnswerOfAnUploadLeavesItsResultOrItsMessage)
{
    backendUp();
    select(home.write("Voice memo.wav", std::string(2048, '\x01')));
    struct Case {
        ScriptedAnswer answer;
        std::optional<std::string> result;
        std::string error;
    };
    const Case cases[] = {
        {ScriptedAnswer::json(200, R"({"text":"hello","duration":1.5})"), "hello", ""},
        {ScriptedAnswer::text(201, "hello world"), "hello world", ""},
        {ScriptedAnswer::text(200, std::string("\xff\xfe", 2)), std::nullopt,
         "Failed to upload file: Could not decode the server response"},
        {ScriptedAnswer::json(500, R"({"detail":"boom"})"), std::nullopt, "Failed to upload file: Server error (Status 500)"},
        {ScriptedAnswer::text(500, ""), std::nullopt, "Failed to upload file: Server error (Status 500)"},
    };
    for (const auto& c : cases) {
        backend->script("POST", "/transcribe/file", {c.answer});
        upload();
        EXPECT_FALSE(model->isUploading.get());
        EXPECT_EQ(model->transcriptionResult.get(), c.result);
        EXPECT_EQ(model->showError.get(), !c.error.empty());
        EXPECT_EQ(model->errorMessage.get(), c.error);
        if (c.result) {
            EXPECT_EQ(model->uploadStatus.get(), "Processing transcription...");
        }
    }
    const auto uploads = requestsTo("/transcribe/file");
    ASSERT_EQ(uploads.size(), std::size(cases));
    const auto& body = uploads[0].body;
    EXPECT_NE(body.find("Content-Disposition: form-data; name=\"language\"\r\n\r\nauto\r\n"), std::string::npos);
    EXPECT_EQ(body.find("name=\"description\""), std::string::npos);
    EXPECT_NE(body.find("name=\"file\"; filename=\"Voice memo.wav\"\r\nContent-Type: audio/wav\r\n\r\n"), std::string::npos);

    // A description of blanks goes as it is.
    model->publish(model->description, "  ");
    upload();
    EXPECT_NE(requestsTo("/transcribe/file").back().body.find("name=\"description\"\r\n\r\n  \r\n"), std::string::npos);
}

TEST_F(AudioFileUploadViewModelTests, UploadsThatCannotStartSayWhyAndSendNothing)
{
    const auto file = home.write("memo.wav", "RIFF");
    upload();
    EXPECT_FALSE(model->showError.get());

    select(file);
    // The backend was never seen up.
    backend->stopListening();
    upload();
    EXPECT_EQ(model->errorMessage.get(), "Failed to upload file: The transcription server is currently unavailable");

    backend->resumeListening();
    backendUp();
    fileSystem->injectFault(file, FileOperation::read);
    upload();
    EXPECT_TRUE(model->errorMessage.get().starts_with("Failed to upload file: Connection failed: Failed to read audio file: "))
        << model->errorMessage.get();
    EXPECT_TRUE(model->showError.get());
    EXPECT_TRUE(requestsTo("/transcribe/file").empty());
}

} // namespace
} // namespace nuvlo::testing
