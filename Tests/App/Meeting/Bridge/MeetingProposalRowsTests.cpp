// The proposal rows that the meeting pages get from the live proposal store.
#include <gtest/gtest.h>

#include "App/Meeting/Bridge/MeetingActionProposalDTOBuilder.h"
#include "Platform/JSON/Coding.h"
#include "Support/EventSocketTest.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingActionProposalDTOBuilder;
using meeting::MeetingActionProposalStore;

MeetingActionProposal storedProposal(const std::string& id, const std::string& status, const std::string& extra = "")
{
    return json::decodeJSON<MeetingActionProposal>(
        R"({"id":")" + id + R"(","source_task":"Send notes","suggested_agent_task":"Draft the notes",)"
        R"("capability_type":"email","confidence":0.9,"why_nuvlo_can_help":"w","missing_information":[],)"
        R"("requires_user_confirmation":false,"workspace_source":"meeting","execution_status":")" + status + "\"" + extra + "}");
}

class MeetingProposalRows : public EventSocketTest {
protected:
    std::shared_ptr<MeetingActionProposalStore> makeStore(std::vector<MeetingActionProposal> proposals)
    {
        return MeetingActionProposalStore::make(std::move(proposals), std::string("m1"), std::string("a.json"),
                                                {&client(), &service()});
    }
};

TEST_F(MeetingProposalRows, RowsFollowTheStoresStateOverTheStoredOne)
{
    EXPECT_TRUE(MeetingActionProposalDTOBuilder::rows(nullptr).empty());
    auto store = makeStore({storedProposal("p1", "proposed", R"(,"todo_id":"t1","submitted_agent_task_id":"")"),
                            storedProposal("p2", "failed")});
    auto rows = MeetingActionProposalDTOBuilder::rows(store.get());
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].todoId, "t1") << "a stored to-do shows from the first row on";
    EXPECT_EQ(rows[0].submittedAgentTaskId, std::nullopt) << "an empty stored task id is none";
    EXPECT_EQ(rows[0].draftPrompt, "Draft the notes");
    EXPECT_EQ(rows[1].executionStatus, "failed");

    store->statuses.set({{"p1", "submitting"}});
    store->drafts.set({{"p1", ""}});
    store->editingIds.set({"p1"});
    store->errors.set({{"p2", "No route"}});
    store->todoStatuses.set({{"p1", "open"}});
    store->liveStatuses.set({{"p1", AgentStatus::awaitingInput}});
    rows = MeetingActionProposalDTOBuilder::rows(store.get());
    EXPECT_EQ(rows[0].executionStatus, "submitting");
    EXPECT_EQ(rows[0].draftPrompt, "") << "a cleared draft stays empty";
    EXPECT_TRUE(rows[0].isEditingDraft);
    EXPECT_EQ(rows[0].todoStatus, "open");
    EXPECT_EQ(rows[0].liveAgentStatus, "awaiting_user_input");
    EXPECT_EQ(rows[1].lastError, "No route");
    EXPECT_FALSE(rows[1].isEditingDraft);
    EXPECT_EQ(rows[1].liveAgentStatus, std::nullopt);
}

} // namespace
} // namespace nuvlo::testing
