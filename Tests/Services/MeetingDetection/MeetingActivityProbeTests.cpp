#include <gtest/gtest.h>

#include <boost/asio/post.hpp>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/DecodingError.h"
#include "Platform/JSON/JSONParser.h"
#include "Platform/JSON/JSONWriter.h"
#include "Services/MeetingDetection/CoreAudioMeetingActivityProbe.h"
#include "Support/PlatformTestEnvironment.h"
#include "Support/StartedTask.h"

namespace nuvlo::testing {
namespace {

class MeetingActivityProbe : public PlatformTest {};

TEST_F(MeetingActivityProbe, AHeldAudioReadLeavesTheMainExecutorFree)
{
    auto& audio = *platform.processAudio;
    platform.workspace->setRunningApplications({{.processIdentifier = 501, .bundleIdentifier = "com.example.talk",
                                                 .localizedName = "Talk"}});
    audio.addProcess({.pid = 501, .bundleID = "com.example.talk", .isRunning = true, .isRunningOutput = true,
                      .isRunningInput = true});
    audio.holdPropertyReads();
    CoreAudioMeetingActivityProbe probe(nullptr);
    StartedTask<MeetingProbeResult> probing(probe.probe({}));
    ASSERT_TRUE(env.runUntil([&] { return audio.heldReads() == 1; }));

    bool mainRan = false;
    boost::asio::post(env.runtime().mainExecutor(), [&] { mainRan = true; });
    env.runUntilIdle();
    EXPECT_TRUE(mainRan);
    EXPECT_FALSE(probing.done());

    audio.releasePropertyReads();
    ASSERT_TRUE(env.runUntil([&] { return probing.done(); }));
    ASSERT_EQ(probing.value().activeMeetingApps.size(), 1U);
    EXPECT_EQ(probing.value().activeMeetingApps[0].bundleID, "com.example.talk");
    EXPECT_FALSE(probing.value().currentCalendarEvent);
}

TEST(MeetingProbeRecords, OptionalFieldsAreLeftOutAndRequiredOnesMustBeThere)
{
    const DetectedMeetingApp app{"Talk", "com.example.talk", 501, std::nullopt};
    EXPECT_EQ(json::write(json::encode(app)), R"({"name":"Talk","bundle_id":"com.example.talk","pid":501})");
    EXPECT_EQ(json::decode<DetectedMeetingApp>(json::parse(R"({"name":"Talk","bundle_id":"com.example.talk","pid":501,"window_title":"Sync"})")),
              (DetectedMeetingApp{"Talk", "com.example.talk", 501, "Sync"}));

    MeetingCalendarEvent event;
    event.eventIdentifier = "e1";
    event.title = "Standup";
    event.attendees = {"Ann"};
    event.endTimestamp = 1741082400.5;
    event.hasCallInfo = true;
    EXPECT_EQ(json::write(json::encode(event)),
              R"({"event_identifier":"e1","title":"Standup","attendees":["Ann"],"end_timestamp":1741082400.5,"has_call_info":true})");
    EXPECT_EQ(json::decode<MeetingCalendarEvent>(json::encode(event)), event);

    for (const auto* missing : {R"({"bundle_id":"b","pid":1})", R"({"name":"n","pid":1})", R"({"name":"n","bundle_id":"b"})",
                                R"({"name":"n","bundle_id":"b","pid":1.5})"})
        EXPECT_THROW(json::decode<DetectedMeetingApp>(json::parse(missing)), json::DecodingError) << missing;
    for (const auto* missing : {R"({"title":"t","attendees":[],"has_call_info":true})",
                                R"({"event_identifier":"e","attendees":[],"has_call_info":true})",
                                R"({"event_identifier":"e","title":"t","has_call_info":true})",
                                R"({"event_identifier":"e","title":"t","attendees":[]})"})
        EXPECT_THROW(json::decode<MeetingCalendarEvent>(json::parse(missing)), json::DecodingError) << missing;
}

} // namespace
} // namespace nuvlo::testing
