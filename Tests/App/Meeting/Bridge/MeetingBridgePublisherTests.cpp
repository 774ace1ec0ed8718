// The bridge publisher as pages see it: numbering per page, what each change sends and in which
// order, snapshots, focus replays and the session state record's keys.
#include <gtest/gtest.h>

#include "MeetingBridgeTest.h"
#include "App/Meeting/Bridge/TranscriptLineDTOBuilder.h"
#include "Platform/Headless/HeadlessProcessInfo.h"
#include "Platform/JSON/Coding.h"

namespace nuvlo::testing {
namespace {

using meeting::MeetingBridgeEvent;
using meeting::MeetingFocusRequest;
using meeting::MeetingFocusTarget;
using meeting::TranscriptionLine;

TranscriptionLine bridgeLine(const std::string& id, const std::string& text, double start = 0)
{
    TranscriptionLine line;
    line.id = id;
    line.text = text;
    line.timelineStartSeconds = start;
    line.lineComplete = true;
    return line;
}

MeetingListItem bridgeMeeting(const std::string& id)
{
    MeetingListItem meeting;
    meeting.id = id;
    meeting.name = "Meeting " + id;
    meeting.startTime = "2024-05-01T10:00:00Z";
    return meeting;
}

// No member anywhere in the value is null.
bool hasNoNull(const boost::json::value& value)
{
    if (value.is_null())
        return false;
    if (value.is_object()) {
        for (const auto& member : value.get_object())
            if (!hasNoNull(member.value()))
                return false;
    }
    if (value.is_array()) {
        for (const auto& element : value.get_array())
            if (!hasNoNull(element))
                return false;
    }
    return true;
}

using MeetingBridgePublishing = MeetingBridgeTest;

TEST_F(MeetingBridgePublishing, AFreshSessionsSnapshotHasEveryListEmptyAndNoResult)
{
    auto page = attach();
    publisher().sendSnapshot(page->token);
    ASSERT_FALSE(page->events.empty());
    const auto snapshot = encoded(page->events.back());
    EXPECT_EQ(snapshot.at("type"), "snapshot");
    for (const char* key : {"history", "transcript", "analysisHistory", "proposals"})
        EXPECT_EQ(snapshot.at(key), boost::json::array()) << key;
    EXPECT_FALSE(snapshot.contains("analysisResult"));
    EXPECT_EQ(snapshot.at("ui").as_object().size(), 66u) << "65 keys and the thermal state, always filled";
    EXPECT_EQ(snapshot.at("ui").at("thermalState"), "nominal");
    EXPECT_TRUE(hasNoNull(snapshot));
    for (const auto& member : snapshot.at("theme").as_object())
        EXPECT_TRUE(member.value().is_string()) << member.key();
    EXPECT_EQ(snapshot.at("theme").at("textScale"), "1.0");
    EXPECT_EQ(snapshot.at("fonts").as_object().size(), 3u);
    for (const auto& event : page->events)
        EXPECT_EQ(event.protocolVersion, 4);

    model().meetings.set({bridgeMeeting("m1")});
    drain();
    const auto delta = encoded(page->events.back());
    EXPECT_EQ(delta.at("type"), "historyDelta");
    EXPECT_EQ(delta.size(), 5u) << "type, revision, selection generation, protocol version and history";
}

TEST_F(MeetingBridgePublishing, EachPageCountsItsOwnRevisionsFromItsSnapshot)
{
    auto first = attach();
    model().meetingName.set("Planning");
    drain();
    EXPECT_EQ(first->arrivals, (std::vector<std::string>{"event:sessionDelta@1"}))
        << "a page attached before its snapshot already gets broadcasts";

    first->clear();
    publisher().sendSnapshot(first->token);
    EXPECT_EQ(first->arrivals, (std::vector<std::string>{"event:snapshot@0", "meter"}));
    auto second = attach();
    model().meetingPurpose.set("Roadmap");
    drain();
    EXPECT_EQ(first->arrivals.back(), "event:sessionDelta@1");
    EXPECT_EQ(second->arrivals, (std::vector<std::string>{"event:sessionDelta@1"}));
    publisher().sendSnapshot(second->token);
    model().meetingPurpose.set("Budget");
    drain();
    EXPECT_EQ(first->arrivals.back(), "event:sessionDelta@2");
    EXPECT_EQ(second->arrivals.back(), "event:sessionDelta@1");

    // Levels alone travel on the meter channel only, one payload per update.
    first->clear();
    model().microphoneAudioLevelSubject.set(0.5f);
    drain();
    EXPECT_EQ(first->arrivals, (std::vector<std::string>{"meter"}));
    EXPECT_EQ(first->meters.back().microphoneAudioLevel, 0.5f);
    model().meetingName.set("Review");
    drain();
    ASSERT_EQ(first->types(), (std::vector<std::string>{"sessionDelta"}));
    EXPECT_EQ(first->events.back().ui->microphoneAudioLevel, 0.5f) << "the next delta carries the levels of its moment";
}

TEST_F(MeetingBridgePublishing, ATranscriptChangeSendsItsPatchBeforeTheSessionDeltaItCauses)
{
    auto page = attach();
    publisher().sendSnapshot(page->token);
    page->clear();
    model().transcriptionLines.set({bridgeLine("a", "Hello")});
    model().hasTranscription.set(true);
    drain();
    EXPECT_EQ(page->types(), (std::vector<std::string>{"transcriptDelta", "sessionDelta"}));
    EXPECT_EQ(page->events[0].transcriptPatch->orderedIDs, (std::vector<std::string>{"a"}));

    // Several assignments within one turn: the first handler sends everything, the rest nothing.
    page->clear();
    model().transcriptionLines.set({bridgeLine("a", "Hello"), bridgeLine("b", "there")});
    model().transcriptionLines.set({bridgeLine("a", "Hello"), bridgeLine("b", "there."), bridgeLine("c", "Hi")});
    drain();
    ASSERT_EQ(page->types(), (std::vector<std::string>{"transcriptDelta"}));
    EXPECT_EQ(page->events[0].transcriptPatch->upserts.size(), 2u);

    // The same lines again: no event, and the next change is still diffed against what was sent.
    page->clear();
    auto same = model().transcriptionLines.get();
    model().transcriptionLines.setAndPublish(same);
    drain();
    EXPECT_TRUE(page->events.empty());
    same.pop_back();
    model().transcriptionLines.set(same);
    drain();
    ASSERT_EQ(page->types(), (std::vector<std::string>{"transcriptDelta"}));
    EXPECT_EQ(page->events[0].transcriptPatch->removedIDs, (std::vector<std::string>{"c"}));
    EXPECT_TRUE(page->events[0].transcriptPatch->upserts.empty());
}

TEST_F(MeetingBridgePublishing, ANewSelectionRaisesTheGenerationBeforeItsFirstEvent)
{
    auto page = attach();
    publisher().sendSnapshot(page->token);
    const auto before = publisher().selectionGeneration();
    page->clear();
    model().selectedMeetingId.set("m1");
    drain();
    ASSERT_EQ(page->types(), (std::vector<std::string>{"sessionDelta"}));
    EXPECT_EQ(page->events[0].selectionGeneration, before + 1);
    EXPECT_EQ(page->events[0].ui->selectedMeetingId, "m1");
    model().meetingName.set("Same selection");
    drain();
    EXPECT_EQ(page->events.back().selectionGeneration, before + 1);

    publisher().advanceSelectionGeneration();
    EXPECT_EQ(publisher().selectionGeneration(), before + 2);

    // A snapshot right after a new selection, before its reconciliation, already carries it.
    model().selectedMeetingId.set("m2");
    publisher().sendSnapshot(page->token);
    EXPECT_EQ(page->events.back().type, "snapshot");
    EXPECT_EQ(page->events.back().selectionGeneration, before + 3);
    EXPECT_EQ(page->events.back().ui->selectedMeetingId, "m2");
}

TEST_F(MeetingBridgePublishing, TheCompanionFlagReconcilesOnlyWhenItChanges)
{
    auto page = attach();
    publisher().sendSnapshot(page->token);
    page->clear();
    publisher().setCompanionWindowOpen(false);
    EXPECT_TRUE(page->events.empty());
    publisher().setCompanionWindowOpen(true);
    ASSERT_EQ(page->types(), (std::vector<std::string>{"sessionDelta"}));
    EXPECT_TRUE(page->events[0].ui->isCompanionWindowOpen);
    publisher().setCompanionWindowOpen(true);
    EXPECT_EQ(page->events.size(), 1u);
}

TEST_F(MeetingBridgePublishing, ThermalAndDateStyleChangesReconcile)
{
    auto page = attach();
    publisher().sendSnapshot(page->token);
    page->clear();
    platform->processInfo->setThermalState(platform::ThermalState::serious);
    drain();
    ASSERT_EQ(page->types(), (std::vector<std::string>{"sessionDelta"}));
    EXPECT_EQ(page->events[0].ui->thermalState, "serious");
    platform->processInfo->setThermalState(platform::ThermalState::serious);
    drain();
    EXPECT_EQ(page->events.size(), 1u) << "the same state again is no change";

    model().analysisHistory.set({AnalysisMetadataEntry{"2024-05-01T10:00:00", "a.json", {"summary"}, "model-7b-chat"}});
    drain();
    page->clear();
    auto& style = DateDisplayPreferenceStore::shared().style();
    const auto previous = style.get();
    style.set(previous == DateDisplayStyle::relative ? DateDisplayStyle::absolute : DateDisplayStyle::relative);
    drain();
    style.set(previous);
    EXPECT_EQ(page->types(), (std::vector<std::string>{"analysisHistoryDelta"}));
}

TEST_F(MeetingBridgePublishing, AFocusRequestIsReplayedToASnapshotWithinFiveSeconds)
{
    auto watching = attach();
    publisher().sendSnapshot(watching->token);
    const auto request = *MeetingFocusRequest::make(MeetingFocusTarget::companion,
                                                    boost::json::object{{"itemId", "item-1"}});
    const auto issued = env.clock().wallNow();
    EXPECT_EQ(publisher().publishFocusRequest(request, issued), 1);
    ASSERT_EQ(watching->types().back(), "focusRequest");
    EXPECT_EQ(json::encode(*watching->events.back().focusRequest),
              boost::json::parse(R"({"target":"companion","itemId":"item-1","nonce":1})"));

    auto late = attach();
    env.fastForwardBy(std::chrono::seconds(5));
    late->clear();
    publisher().sendSnapshot(late->token);
    EXPECT_EQ(late->arrivals, (std::vector<std::string>{"event:snapshot@0", "meter", "event:focusRequest@1"}));
    EXPECT_EQ(late->events.back().focusRequest->nonce, 1);

    env.fastForwardBy(std::chrono::milliseconds(500));
    late->clear();
    publisher().sendSnapshot(late->token);
    EXPECT_EQ(late->arrivals, (std::vector<std::string>{"event:snapshot@0", "meter"}));

    // A second request within the five seconds replaces the first.
    publisher().publishFocusRequest(request, env.clock().wallNow());
    const auto second = *MeetingFocusRequest::make(
        MeetingFocusTarget::transcript, boost::json::object{{"itemId", "L2"}, {"startSeconds", 1.5}, {"endSeconds", 3}});
    publisher().publishFocusRequest(second, env.clock().wallNow());
    late->clear();
    publisher().sendSnapshot(late->token);
    EXPECT_EQ(late->events.back().focusRequest->nonce, 3);
    EXPECT_EQ(late->events.back().focusRequest->startSeconds, 1.5);
}

TEST_F(MeetingBridgePublishing, AValidationErrorReachesEveryPageAtItsOwnRevision)
{
    auto first = attach();
    auto second = attach();
    publisher().sendSnapshot(first->token);
    const auto secondBefore = second->events.empty() ? 0 : second->events.back().revision;
    publisher().publishValidationError("invalid_meeting_id", "That meeting is gone.");
    EXPECT_EQ(first->arrivals.back(), "event:validationError@1");
    EXPECT_EQ(second->events.back().type, "validationError");
    EXPECT_EQ(second->events.back().revision, secondBefore + 1);
    EXPECT_EQ(second->events.back().validationErrorMessage, "That meeting is gone.");
}

TEST_F(MeetingBridgePublishing, ASnapshotForAPageNotAttachedSendsNothingAndKeepsWhatIsPending)
{
    auto page = attach();
    publisher().sendSnapshot(page->token);
    page->clear();
    model().meetingName.set("Pending");
    publisher().sendSnapshot(meeting::MeetingPresentationToken{});
    publisher().replayRecentFocusRequest(meeting::MeetingPresentationToken{}, env.clock().wallNow());
    EXPECT_TRUE(page->events.empty());
    drain();
    ASSERT_EQ(page->types(), (std::vector<std::string>{"sessionDelta"}));
    EXPECT_EQ(page->events[0].ui->meetingName, "Pending");
}

TEST_F(MeetingBridgePublishing, NothingIsSentOnceThePublisherIsGone)
{
    auto page = attach();
    publisher().sendSnapshot(page->token);
    page->clear();
    model().meetingName.set("After the end");
    model().transcriptionLines.set({bridgeLine("a", "late")});
    model().microphoneAudioLevelSubject.set(0.25f);
    dropPublisher();
    drain();
    EXPECT_TRUE(page->arrivals.empty());
}

} // namespace
} // namespace nuvlo::testing
