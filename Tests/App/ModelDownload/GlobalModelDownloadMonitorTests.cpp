// The download monitor against the stand-in's list of active downloads, in virtual time: what the
// panel shows after each poll, and when the next poll comes.
#include <gtest/gtest.h>

#include "App/AppDelegate/AppDelegateTest.h"
#include "App/ModelDownload/ModelDownloadWindowController.h"
#include "Platform/Window.h"

namespace nuvlo {
namespace {

using namespace std::chrono_literals;
using testing::ScriptedAnswer;

std::string entry(const std::string& modelId, const std::string& status, bool complete = true)
{
    return R"({"model_id":")" + modelId + R"(","model_type":"llm","variant":"q4","progress":0.5,"status":")" + status +
           R"(","total_downloaded":10,"total_size":20,"message":"","current_file":"a.bin","current_file_percent":50,)" +
           (complete ? R"("files_completed":1,)" : "") + R"("total_files":2})";
}

ScriptedAnswer listing(const std::vector<std::string>& entries)
{
    std::string list;
    for (const auto& item : entries)
        list += (list.empty() ? "" : ",") + item;
    return ScriptedAnswer::json(200, R"({"downloads":[)" + list + "]}");
}

class GlobalModelDownloadMonitorTests : public testing::AppDelegateTest {
protected:
    // Model ids the panel lists now; none when no panel shows.
    std::optional<std::vector<std::string>> shown() const
    {
        const auto& controller = delegate->modelDownloadWindowController;
        if (!controller || !controller->panel() || !controller->panel()->isVisible())
            return std::nullopt;
        std::vector<std::string> ids;
        for (const auto& download : controller->entries())
            ids.push_back(download.modelId + ":" + download.status);
        return ids;
    }
    std::size_t polls() const { return requestsTo("/models/download/active").size(); }
    void startMonitor()
    {
        downloads->start(client());
        downloads->start(client());
        env.settle();
    }
};

TEST_F(GlobalModelDownloadMonitorTests, AFinishedDownloadStaysFourSecondsThenThePanelCloses)
{
    backend->script("GET", "/models/download/active",
                    {listing({entry("m1", "downloading")}), listing({entry("m1", "completed")})});
    startMonitor();
    EXPECT_EQ(shown(), std::vector<std::string>{"m1:downloading"});
    runFor(2s);
    EXPECT_EQ(shown(), std::vector<std::string>{"m1:completed"});
    runFor(2s);
    EXPECT_EQ(shown(), std::vector<std::string>{"m1:completed"});
    runFor(2s);
    // Dismissed at this poll: gone once the panel has faded out.
    runFor(300ms);
    EXPECT_EQ(shown(), std::nullopt);
    EXPECT_EQ(polls(), 4u);
    // Nothing to show: the next poll after 30 s.
    runFor(29s);
    EXPECT_EQ(polls(), 4u);
    runFor(1s);
    EXPECT_EQ(polls(), 5u);
}

TEST_F(GlobalModelDownloadMonitorTests, AnUndecodableListKeepsThePanelAndRetriesAfterFiveSeconds)
{
    backend->script("GET", "/models/download/active",
                    {listing({entry("m1", "downloading")}), listing({entry("m1", "downloading", false)})});
    startMonitor();
    runFor(2s);
    EXPECT_EQ(polls(), 2u);
    EXPECT_EQ(shown(), std::vector<std::string>{"m1:downloading"});
    runFor(4750ms);
    EXPECT_EQ(polls(), 2u);
    runFor(250ms);
    EXPECT_EQ(polls(), 3u);
}

TEST_F(GlobalModelDownloadMonitorTests, AWakeDuringTheWaitPollsAtOnce)
{
    backend->script("GET", "/models/download/active", {listing({})});
    startMonitor();
    EXPECT_EQ(polls(), 1u);
    EXPECT_EQ(shown(), std::nullopt);
    EXPECT_FALSE(delegate->modelDownloadWindowController);
    runFor(1s);
    downloads->wake();
    env.settle();
    EXPECT_EQ(polls(), 2u);
    runFor(29s);
    EXPECT_EQ(polls(), 2u);
}

} // namespace
} // namespace nuvlo
