// The writing-examples pane: the first load and a filter change with their snapshots, confirmed
// and refused deletions, edits and additions with their context checks, the refresh after a
// change, a style analysis raced by a reload of its filter, and a copy.
#include <mutex>
#include <utility>

#include "Platform/JSON/JSONParser.h"
#include "SettingsShellTest.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view writingBridge = "nuvloWritingExamplesSettingsBridge";
constexpr std::string_view writingPage = "nuvloWritingExamplesSettings";

std::string writingSample(const std::string& id, const std::string& context)
{
    return R"({"id": ")" + id + R"(", "user_id": "u", "source_type": "manual_entry", "context_type": ")" + context +
           R"(", "content": "Hi", "content_hash": "h", "was_edited": false, "created_at": "2024-05-01T09:30:00.250Z"})";
}

constexpr std::string_view replyStyle = R"({"id": "s", "user_id": "u", "context_type": "email_reply", "confidence": 0.5,
  "sample_count": 3, "created_at": "2024-05-01T09:30:00Z", "updated_at": "2024-05-01T09:30:00Z",
  "style_attributes": {"formality_level": 0.25, "avg_sentence_length": 12, "greeting_patterns": ["Hi"],
    "closing_patterns": [], "common_phrases": [], "vocabulary_complexity": "low", "uses_contractions": true,
    "uses_emojis": false, "paragraph_structure": "short", "tone_markers": []}})";

class WritingExamplesPane : public SettingsShellTest {
protected:
    WritingExamplesPane()
    {
        backend->handle("GET", "/user/writing-samples", [](const RecordedRequest& request) {
            const bool reply = request.target.find("context_type=email_reply") != std::string::npos;
            const auto sample = reply ? writingSample("r1", "email_reply") : writingSample("a1", "document");
            return ScriptedAnswer::json(200, R"({"samples": [)" + sample + R"(], "total": 1, "limit": 100, "offset": 0})");
        });
        backend->script("GET", "/user/style/email_reply", {ScriptedAnswer::json(200, std::string(replyStyle))});
        shell().show();
    }

    boost::json::object load()
    {
        ready(writingBridge);
        drive();
        auto events = takeEvents(writingPage);
        EXPECT_EQ(events.size(), 1u);
        return events.empty() ? boost::json::object{} : events.front();
    }

    std::vector<boost::json::object> send(std::string type, boost::json::object body)
    {
        body["type"] = std::move(type);
        post(writingBridge, std::move(body));
        drive();
        return takeEvents(writingPage);
    }

    static std::string sampleId(const boost::json::object& event)
    {
        return std::string(event.at("samples").at(0).at("id").as_string());
    }
};

TEST_F(WritingExamplesPane, TheFirstLoadShowsAllContextsWithoutAProfile)
{
    const auto init = load();
    EXPECT_EQ(init.at("activeFilter"), "all");
    EXPECT_EQ(init.at("isLoadingSamples"), false);
    EXPECT_TRUE(init.at("styleProfile").is_null());
    EXPECT_EQ(init.at("samples").at(0).at("createdAt"), "2024-05-01T09:30:00Z");
    EXPECT_TRUE(init.at("samples").at(0).at("recipient").is_null());
    EXPECT_EQ(requestsTo("/user/writing-samples").at(0).target, "/user/writing-samples?limit=100&offset=0");
    EXPECT_TRUE(requestsTo("/user/style/email_reply").empty());
}

TEST_F(WritingExamplesPane, AFilterChangeShowsTheOldSamplesLoadingThenTheNewOnes)
{
    load();
    const auto events = send("setContextFilter", {{"filter", "email_reply"}});
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].at("isLoadingSamples"), true);
    EXPECT_EQ(sampleId(events[0]), "a1");
    EXPECT_TRUE(events[0].at("styleProfile").is_null());
    EXPECT_EQ(events[1].at("activeFilter"), "email_reply");
    EXPECT_EQ(sampleId(events[1]), "r1");
    EXPECT_EQ(events[1].at("styleProfile").at("styleAttributes").at("greetingPatterns"), (boost::json::array{"Hi"}));
    EXPECT_TRUE(events[1].at("styleProfile").at("styleAttributes").at("styleSummary").is_null());
    EXPECT_TRUE(send("setContextFilter", {{"filter", "Email_Reply"}}).empty());
}

TEST_F(WritingExamplesPane, DeletingAllOfAContextAsksFirstAndKeepsTheProfile)
{
    load();
    send("setContextFilter", {{"filter", "email_reply"}});
    backend->script("DELETE", "/user/writing-samples",
                    {ScriptedAnswer::json(200, R"({"success": true, "count": 1, "message": "Deleted"})")});

    const auto mismatch = send("requestDeleteAllSamples", {{"requestId", "d0"}, {"filter", "document"}});
    ASSERT_EQ(mismatch.size(), 1u);
    EXPECT_EQ(mismatch[0].at("message"), "Writing samples changed before deletion could begin.");
    EXPECT_TRUE(platform->alerts->alerts().empty());

    platform->alerts->answerNextWith("Delete All");
    const auto deleted = send("requestDeleteAllSamples", {{"requestId", "d1"}, {"filter", "email_reply"}});
    const auto& alert = *platform->alerts->alerts().at(0);
    EXPECT_EQ(alert.informativeText(),
              "Are you sure you want to delete all Email Reply samples? This action cannot be undone.");
    EXPECT_EQ(alert.buttons().at(1).title, "Delete All");
    ASSERT_EQ(deleted.size(), 2u);
    EXPECT_TRUE(deleted[0].at("samples").as_array().empty());
    EXPECT_FALSE(deleted[0].at("styleProfile").is_null());
    EXPECT_EQ(deleted[1].at("status"), "success");
    EXPECT_EQ(requestsTo("/user/writing-samples").back().target, "/user/writing-samples?context_type=email_reply");

    platform->alerts->answerNextWith("Cancel");
    const auto canceled = send("requestDeleteSample", {{"requestId", "d2"}, {"id", "r1"}});
    ASSERT_EQ(canceled.size(), 1u);
    EXPECT_EQ(canceled[0], (boost::json::object{{"type", "intentResult"}, {"requestId", "d2"}, {"status", "canceled"}}));
}

TEST_F(WritingExamplesPane, EditsAndAdditionsCheckTheContextAndRefreshTheList)
{
    load();
    backend->script("PATCH", "/user/writing-samples/{id}", {ScriptedAnswer::json(200, "{}")});
    backend->script("POST", "/user/writing-samples", {ScriptedAnswer::json(200, "{}")});

    const auto edited = send("requestUpdateSample", {{"requestId", "e1"}, {"id", "a1"}, {"content", " Hi "},
                                                     {"contextType", "document"}, {"recipient", "  "}});
    ASSERT_EQ(edited.size(), 2u);
    EXPECT_EQ(edited[1].at("status"), "success");
    const auto patch = json::parse(requestsTo("/user/writing-samples/a1").at(0).body);
    EXPECT_TRUE(patch.at("recipient").is_null());
    EXPECT_EQ(patch.at("content"), " Hi ");

    const auto refused = send("requestAddSample", {{"requestId", "a0"}, {"content", "Yo"}, {"contextType", "all"}});
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].at("message"), "Choose a writing context.");

    backend->handle("GET", "/user/writing-samples",
                    [](const RecordedRequest&) { return ScriptedAnswer::json(500, R"({"detail":"down"})"); });
    const auto added = send("requestAddSample", {{"requestId", "a1"}, {"content", "Yo"}, {"contextType", "social_media"}});
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0], (boost::json::object{{"type", "intentResult"}, {"requestId", "a1"}, {"status", "success"},
                                             {"message", "Sample saved, but the list could not be refreshed."}}));
}

TEST_F(WritingExamplesPane, AReloadOfTheFilterNeverReplacesTheProfileAnAnalysisStoredWhicheverCameFirst)
{
    using namespace std::chrono_literals;
    const std::string analysed = [] {
        std::string style(replyStyle);
        style.replace(style.find(R"(["Hi"])"), 6, R"(["Hello"])");
        return style;
    }();
    // The backend keeps the replies' style; an analysis stores a new one. The armed request is
    // answered 1 s late, with what the backend held when it arrived.
    std::mutex mutex;
    std::string held;
    bool lateRead = false;
    bool lateAnalysis = false;
    const auto answer = [&](bool& late, std::string body) {
        auto scripted = ScriptedAnswer::json(200, std::move(body));
        return std::exchange(late, false) ? std::move(scripted).after(1s) : scripted;
    };
    backend->handle("GET", "/user/style/email_reply", [&](const RecordedRequest&) {
        std::lock_guard lock(mutex);
        return answer(lateRead, held);
    });
    backend->handle("POST", "/user/style/analyze/email_reply", [&](const RecordedRequest&) {
        std::lock_guard lock(mutex);
        held = analysed;
        return answer(lateAnalysis,
                      R"({"success": true, "context_type": "email_reply", "profile": )" + held + R"(, "message": ""})");
    });
    load();
    for (const bool analysisFirst : {false, true}) {
        SCOPED_TRACE(analysisFirst ? "the analysis under way when the filter reloads" : "the analysis landing while the reload reads");
        {
            std::lock_guard lock(mutex);
            held = replyStyle;
        }
        send("setContextFilter", {{"filter", "email_reply"}});
        {
            std::lock_guard lock(mutex);
            (analysisFirst ? lateAnalysis : lateRead) = true;
        }
        const boost::json::object analysis{{"type", "analyzeStyle"}, {"requestId", "s1"}, {"filter", "email_reply"}};
        const boost::json::object reload{{"type", "setContextFilter"}, {"filter", "email_reply"}};
        post(writingBridge, analysisFirst ? analysis : reload);
        drive();
        post(writingBridge, analysisFirst ? reload : analysis);
        drive();
        env.fastForwardBy(1100ms);
        drive();
        boost::json::value shown;
        bool answered = false;
        for (const auto& event : takeEvents(writingPage)) {
            if (event.at("type") == "intentResult")
                answered = event.at("status") == "success";
            else
                shown = event.at("styleProfile");
        }
        EXPECT_TRUE(answered);
        ASSERT_TRUE(shown.is_object()) << "the page shows a profile";
        EXPECT_EQ(shown.at("styleAttributes").at("greetingPatterns"), (boost::json::array{"Hello"}));
        std::lock_guard lock(mutex);
        EXPECT_FALSE(lateRead || lateAnalysis) << "the armed request was made";
    }
}

TEST_F(WritingExamplesPane, ACopyReplacesTheClipboardAndIsNotAnswered)
{
    load();
    EXPECT_TRUE(send("copySampleToClipboard", {{"content", "Dear Ada"}}).empty());
    EXPECT_EQ(platform->pasteboard->data(platform::PasteboardType::plainText), "Dear Ada");
}

} // namespace
} // namespace nuvlo::testing
