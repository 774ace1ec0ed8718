// Proposal rows and actions through the publisher, against the stand-in's to-do and write-back
// routes; and pages that stay consistent however snapshots and changes interleave.
#include <map>

#include <gtest/gtest.h>

#include "MeetingBridgeTest.h"
#include "App/Meeting/Analysis/MeetingActionProposalStore.h"
#include "App/Meeting/Bridge/MeetingActionProposalDTOBuilder.h"
#include "App/Meeting/Bridge/MeetingHistoryDTOBuilder.h"
#include "App/Meeting/Bridge/MeetingUIStateDTOBuilder.h"
#include "App/Meeting/Bridge/TranscriptLineDTOBuilder.h"
#include "Platform/JSON/Coding.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingActionProposalStore;
using meeting::MeetingAnalysisResultDTO;
using meeting::MeetingBridgeEvent;

MeetingActionProposal bridgeProposal(const std::string& id)
{
    return json::decodeJSON<MeetingActionProposal>(
        R"({"id":")" + id + R"(","source_task":"Send notes","suggested_agent_task":"Draft the notes",)"
        R"("capability_type":"email","confidence":0.9,"why_nuvlo_can_help":"w","missing_information":[],)"
        R"("requires_user_confirmation":false,"workspace_source":"meeting","execution_status":"proposed"})");
}

class MeetingBridgeProposals : public MeetingBridgeTest {
protected:
    MeetingBridgeProposals()
    {
        backend->script("PUT", "/meetings/{meeting}/analyses/{file}/proposals/{proposal}",
                        {ScriptedAnswer::json(200, "{}")});
    }

    std::shared_ptr<MeetingActionProposalStore> makeStore(std::vector<std::string> ids = {"p1", "p2"})
    {
        std::vector<MeetingActionProposal> proposals;
        for (const auto& id : ids)
            proposals.push_back(bridgeProposal(id));
        return MeetingActionProposalStore::make(std::move(proposals), std::string("m1"), std::string("a.json"),
                                                {&client(), &events()});
    }

    MeetingAnalysisResultDTO result(const MeetingActionProposalStore& store)
    {
        MeetingAnalysisResultDTO shown;
        shown.meetingId = "m1";
        shown.filename = "a.json";
        shown.modelUsed = "model-7b-chat";
        shown.suggestedActions.emplace();
        for (const auto& proposal : store.proposals())
            shown.suggestedActions->push_back(meeting::MeetingActionProposalDTOBuilder::storedRow(proposal));
        return shown;
    }

    // The statuses of the row `id` across every proposal delta the page received.
    static std::vector<std::string> statusesOf(const Page& page, const std::string& id)
    {
        std::vector<std::string> seen;
        for (const auto& event : page.events)
            if (event.type == "proposalsDelta")
                for (const auto& row : *event.proposals)
                    if (row.id == id && (seen.empty() || seen.back() != row.executionStatus))
                        seen.push_back(row.executionStatus);
        return seen;
    }

};

TEST_F(MeetingBridgeProposals, ShowingAResultSendsItThenItsRowsEvenWhenTheRowsAreUnchanged)
{
    auto page = attach();
    publisher().sendSnapshot(page->token);
    page->clear();
    auto store = makeStore();
    publisher().publishAnalysisResult(result(*store), store);
    EXPECT_EQ(page->types(), (std::vector<std::string>{"proposalsDelta", "analysisResultDelta", "proposalsDelta"}));

    page->clear();
    auto again = makeStore();
    publisher().publishAnalysisResult(result(*again), again);
    EXPECT_EQ(page->types(), (std::vector<std::string>{"analysisResultDelta", "proposalsDelta"}));

    // A linked to-do's status alone changes the rows.
    page->clear();
    again->todoStatuses.set({{"p1", "open"}});
    ASSERT_EQ(page->types(), (std::vector<std::string>{"proposalsDelta"}));
    EXPECT_EQ(page->events[0].proposals->at(0).todoStatus, "open");
    again->liveStatuses.set({{"p1", AgentStatus::awaitingInput}});
    EXPECT_EQ(page->events.back().proposals->at(0).liveAgentStatus, "awaiting_user_input");

    // The replaced store no longer reaches the pages.
    page->clear();
    store->statuses.set({{"p1", "dismissed"}});
    EXPECT_TRUE(page->events.empty());

    // Every later snapshot carries the result.
    auto late = attach();
    publisher().sendSnapshot(late->token);
    EXPECT_EQ(late->events.back().analysisResult->modelUsed, "model-7b-chat");
}

TEST_F(MeetingBridgeProposals, APromotionShowsSubmittingThenAddedAndIsNotMadeTwice)
{
    backend->script("POST", "/api/v1/todos/meeting-proposals/promote",
                    {ScriptedAnswer::json(200, R"({"id":"td1","status":"open","revision":1,"worker_attempts":[]})")});
    auto page = attach();
    auto store = makeStore();
    publisher().publishAnalysisResult(result(*store), store);
    publisher().submitProposal("p1");
    publisher().submitProposal("p1");
    waitFor([&] { return store->effectiveStatus(store->proposals()[0]) == "added_to_todos"; });
    waitFor([&] { return requestsTo("/meetings/m1/analyses/a.json/proposals/p1").size() == 1; });
    EXPECT_EQ(statusesOf(*page, "p1"), (std::vector<std::string>{"proposed", "submitting", "added_to_todos"}));
    EXPECT_EQ(requestsTo("/api/v1/todos/meeting-proposals/promote").size(), 1u)
        << "the second request finds the first under way";
    EXPECT_EQ(page->events.back().proposals->at(0).todoId, "td1");

    // Started now while it already has its to-do: the stored status is no longer "proposed".
    publisher().startProposalNow("p1");
    drain();
    EXPECT_EQ(requestsTo("/api/v1/todos/meeting-proposals/promote").size(), 1u);
}

TEST_F(MeetingBridgeProposals, DismissAndRestoreAndEditingChangeTheRows)
{
    auto page = attach();
    auto store = makeStore();
    publisher().publishAnalysisResult(result(*store), store);
    store->submittedTaskIds.set({{"p2", "t9"}});
    store->liveStatuses.set({{"p2", AgentStatus::processing}});
    publisher().dismissProposal("p2");
    EXPECT_EQ(page->events.back().proposals->at(1).executionStatus, "dismissed");
    publisher().restoreProposal("p2");
    const auto restored = page->events.back().proposals->at(1);
    EXPECT_EQ(restored.executionStatus, "proposed");
    EXPECT_EQ(restored.submittedAgentTaskId, std::nullopt);
    EXPECT_EQ(restored.liveAgentStatus, std::nullopt);

    publisher().setProposalEditing("p1", true);
    publisher().updateProposalDraft("p1", "");
    EXPECT_TRUE(page->events.back().proposals->at(0).isEditingDraft);
    EXPECT_EQ(page->events.back().proposals->at(0).draftPrompt, "");
    const auto count = page->events.size();
    publisher().setProposalEditing("p2", false);
    EXPECT_EQ(page->events.size(), count) << "leaving an edit that never began changes nothing";

    // Start now on a blank prompt does nothing.
    publisher().startProposalNow("p1");
    drain();
    EXPECT_TRUE(requestsTo("/api/v1/todos/meeting-proposals/promote").empty());
}

TEST_F(MeetingBridgeProposals, ActionsWithoutAStoreOrForAnUnknownIdAreIgnored)
{
    auto page = attach();
    publisher().sendSnapshot(page->token);
    page->clear();
    const auto everyAction = [&](const std::string& id) {
        publisher().updateProposalDraft(id, "x");
        publisher().setProposalEditing(id, true);
        publisher().submitProposal(id);
        publisher().startProposalNow(id);
        publisher().dismissProposal(id);
        publisher().restoreProposal(id);
    };
    everyAction("p1");
    publisher().submitAllEligibleProposals();
    drain();
    EXPECT_TRUE(page->events.empty());

    auto store = makeStore();
    publisher().publishAnalysisResult(result(*store), store);
    page->clear();
    everyAction("nope");
    drain();
    EXPECT_TRUE(page->events.empty());
    EXPECT_TRUE(store->statuses.get().empty());
}

// A page's state as its events leave it.
struct PageState {
    std::optional<meeting::MeetingUIStateDTO> ui;
    std::vector<meeting::TranscriptLineDTO> transcript;
    std::vector<meeting::MeetingListItemDTO> history;
    std::vector<meeting::AnalysisMetadataEntryDTO> analysisHistory;
    std::vector<meeting::MeetingActionProposalDTO> proposals;
    bool shown = false;

    void apply(const MeetingBridgeEvent& event)
    {
        if (event.type == "snapshot") {
            shown = true;
            ui = event.ui;
            transcript = *event.transcript;
            history = *event.history;
            analysisHistory = *event.analysisHistory;
            proposals = *event.proposals;
        }
        if (event.type == "sessionDelta")
            ui = event.ui;
        if (event.history && event.type == "historyDelta")
            history = *event.history;
        if (event.analysisHistory && event.type == "analysisHistoryDelta")
            analysisHistory = *event.analysisHistory;
        if (event.proposals && event.type == "proposalsDelta")
            proposals = *event.proposals;
        if (event.transcriptPatch)
            applyPatch(*event.transcriptPatch);
    }

    void applyPatch(const meeting::TranscriptPatchDTO& patch)
    {
        std::map<std::string, meeting::TranscriptLineDTO> byId;
        for (const auto& line : transcript)
            byId[line.id] = line;
        for (const auto& line : patch.upserts)
            byId[line.id] = line;
        transcript.clear();
        for (const auto& id : patch.orderedIDs)
            transcript.push_back(byId.at(id));
    }
};

TEST_F(MeetingBridgeProposals, PagesStayCurrentHoweverSnapshotsAndChangesInterleave)
{
    auto store = makeStore();
    auto a = attach();
    publisher().sendSnapshot(a->token);
    auto b = attach();
    auto& vm = model();
    const auto line = [](const std::string& id, const std::string& text) {
        meeting::TranscriptionLine made;
        made.id = id;
        made.text = text;
        return made;
    };

    // Changes still pending when another page takes its snapshot.
    vm.transcriptionLines.set({line("l1", "Hello")});
    vm.meetingName.set("Weekly");
    publisher().sendSnapshot(b->token);
    vm.meetings.set({[] {
        MeetingListItem item;
        item.id = "m1";
        item.name = "Weekly";
        item.startTime = "2024-05-01T10:00:00Z";
        return item;
    }()});
    publisher().publishAnalysisResult(result(*store), store);
    store->todoStatuses.set({{"p1", "open"}});
    auto c = attach();
    vm.transcriptionLines.set({line("l1", "Hello."), line("l2", "Next")});
    publisher().sendSnapshot(c->token);
    detach(*b);
    vm.transcriptionLines.set({line("l2", "Next"), line("l3", "Last")});
    vm.selectedMeetingId.set("m1");
    publisher().sendSnapshot(a->token);
    vm.meetingPurpose.set("Plans");
    drain();

    meeting::MeetingUIStateDTOBuilder::IconCache icons;
    const auto expectedUI = meeting::MeetingUIStateDTOBuilder::build(vm, false, icons);
    for (const auto* page : {a.get(), c.get()}) {
        PageState state;
        std::int64_t expectedRevision = 0;
        for (const auto& event : page->events) {
            if (state.shown || event.type == "snapshot") {
                EXPECT_EQ(event.revision, event.type == "snapshot" ? 0 : expectedRevision + 1);
                expectedRevision = event.revision;
            }
            state.apply(event);
        }
        ASSERT_TRUE(state.shown);
        EXPECT_EQ(state.ui, expectedUI);
        EXPECT_EQ(state.transcript, meeting::TranscriptLineDTOBuilder::build(vm.transcriptionLines.get()));
        EXPECT_EQ(state.history, meeting::MeetingHistoryDTOBuilder::history(vm.meetings.get()));
        EXPECT_EQ(state.analysisHistory, meeting::MeetingHistoryDTOBuilder::analysisHistory(vm.analysisHistory.get()));
        EXPECT_EQ(state.proposals, meeting::MeetingActionProposalDTOBuilder::rows(store.get()));
    }
    // The page that left got nothing after it detached.
    PageState left;
    for (const auto& event : b->events)
        left.apply(event);
    EXPECT_EQ(left.transcript.size(), 2u);
    EXPECT_EQ(left.ui->meetingName, "Weekly");
}

} // namespace
} // namespace nuvlo::testing
