// The meeting-automation values of the transcription settings view model against the stand-in's
// stored record: what is published, what is written, and which failures roll back.
#include <limits>

#include "Platform/JSON/JSONParser.h"
#include "Settings/Transcription/TranscriptionSettingsViewModel.h"
#include "Support/BackendClientTest.h"

namespace nuvlo::testing {
namespace {

constexpr const char* automationRecord = R"({"model_unload_delay":60,"auto_paste":true,"auto_close_on_paste":false,
    "language":"fr","selected_model":"m1","is_widget_minimized":false,"enable_push_to_talk":false,
    "push_to_talk_threshold_ms":750,"auto_analyze_modes":["a","a","b"]})";

class TranscriptionAutomation : public BackendClientTest {
protected:
    TranscriptionAutomation()
    {
        run(client().updatePortAndCheckStatus());
        backend->seedSettings("/settings/transcription", automationRecord);
        model = TranscriptionSettingsViewModel::make(client());
        EXPECT_TRUE(run(model->loadSettings()).value());
    }

    ~TranscriptionAutomation() override
    {
        model.reset();
        env.settle();
    }

    bool stored(boost::asio::awaitable<bool> update) { return run(std::move(update)).value(); }

    boost::json::object lastPut() const
    {
        const auto sent = requestsTo("/settings/transcription");
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->method == "PUT")
                return json::parse(it->body).as_object();
        return {};
    }

    std::size_t putCount() const
    {
        std::size_t count = 0;
        for (const auto& recorded : requestsTo("/settings/transcription"))
            count += recorded.method == "PUT" ? 1 : 0;
        return count;
    }

    std::shared_ptr<TranscriptionSettingsViewModel> model;
};

TEST_F(TranscriptionAutomation, TheWindowIsAtLeastAMinuteAndWrittenInSecondsWithoutOverflow)
{
    struct Case {
        std::int64_t minutes;
        std::int64_t published;
        std::int64_t written;
    };
    constexpr auto largest = std::numeric_limits<std::int64_t>::max() / 60;
    for (const auto& c : std::vector<Case>{{0, 1, 60}, {-5, 1, 60}, {15, 15, 900},
                                           {std::numeric_limits<std::int64_t>::max(), largest, largest * 60}}) {
        SCOPED_TRACE(c.minutes);
        EXPECT_TRUE(stored(model->updateRetranscribeWindowMinutes(c.minutes)));
        EXPECT_EQ(model->retranscribeWindowMinutes.get(), c.published);
        EXPECT_EQ(lastPut().at("retranscribe_window_seconds"), c.written);
        // The dictation fields written are the backend's, not this instance's.
        EXPECT_EQ(lastPut().at("language"), "fr");
    }
}

TEST_F(TranscriptionAutomation, ModesAreAppendedOnceAndRemovedEverywhereAndAlwaysWritten)
{
    const auto before = putCount();
    EXPECT_TRUE(stored(model->updateAutoAnalyzeMode("b", true)));
    EXPECT_EQ(model->autoAnalyzeModes.get(), (std::vector<std::string>{"a", "a", "b"}));
    EXPECT_TRUE(stored(model->updateAutoAnalyzeMode("a", false)));
    EXPECT_EQ(model->autoAnalyzeModes.get(), (std::vector<std::string>{"b"}));
    EXPECT_TRUE(stored(model->updateAutoAnalyzeMode("c", true)));
    EXPECT_TRUE(stored(model->updateAutoAnalyzeMode("c", true)));
    EXPECT_EQ(model->autoAnalyzeModes.get(), (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(putCount(), before + 4);
    EXPECT_EQ(lastPut().at("auto_analyze_modes"), json::parse(R"(["b","c"])"));
}

TEST_F(TranscriptionAutomation, OnlyTheLiveDefaultRollsBackAFailedWrite)
{
    backend->script("PUT", "/settings/transcription", {ScriptedAnswer::json(500, "{}")});
    EXPECT_FALSE(stored(model->updateLiveTranscriptionByDefault(false)));
    EXPECT_TRUE(model->liveTranscriptionByDefault.get());
    EXPECT_FALSE(stored(model->updateAutoAnalyzeOnComplete(true)));
    EXPECT_TRUE(model->autoAnalyzeOnComplete.get());
    EXPECT_FALSE(stored(model->updateAutoAnalyzeTiming("before")));
    EXPECT_EQ(model->autoAnalyzeTiming.get(), "before");
}

TEST_F(TranscriptionAutomation, AWriteKeepsWhatTheOtherPaneChangedSinceThisInstanceLoaded)
{
    const auto other = TranscriptionSettingsViewModel::make(client());
    EXPECT_TRUE(stored(other->updateAutoPaste(false)));
    EXPECT_TRUE(stored(model->updateAutoRetranscribeOnStop(true)));
    EXPECT_EQ(lastPut().at("auto_paste"), false);
    EXPECT_EQ(lastPut().at("auto_retranscribe_on_stop"), true);
    EXPECT_TRUE(model->autoPasteTranscription.get());
}

} // namespace
} // namespace nuvlo::testing
