#include "MeetingHistoryTest.h"

#include <boost/url/parse.hpp>

namespace nuvlo::testing {

MeetingHistoryTest::MeetingHistoryTest()
{
    // The client counts the backend as up, so no request waits for it.
    backend->script("GET", "/health", {ScriptedAnswer::json(200, R"({"status":"ok"})")});
}

std::string MeetingHistoryTest::meetingRow(const std::string& id, const std::string& extra)
{
    return R"({"id":")" + id + R"(","name":"Meeting )" + id
        + R"(","participants":["Ada"],"start_time":"2024-05-01T10:00:00Z","is_post_processed":true)" + extra + "}";
}

std::string MeetingHistoryTest::meetingRows(int count, const std::string& prefix)
{
    std::string rows = "[";
    for (int i = 0; i < count; ++i)
        rows += (i ? "," : "") + meetingRow(prefix + std::to_string(i));
    return rows + "]";
}

void MeetingHistoryTest::scriptMeeting(const std::string& id, const std::string& metadataExtra, const std::string& segments)
{
    backend->script("GET", "/meetings/" + id,
                    {ScriptedAnswer::json(200, R"({"metadata":)" + meetingRow(id, metadataExtra) + R"(,"transcript":{"meeting_id":")"
                                                   + id + R"(","segments":)" + segments + "}}")});
}

MeetingHistoryTest::QueryItems MeetingHistoryTest::queryItems(const std::string& target)
{
    QueryItems items;
    const auto parsed = boost::urls::parse_origin_form(target);
    if (!parsed)
        return items;
    for (const auto& param : parsed->params())
        items.emplace_back(param.key, param.value);
    return items;
}

} // namespace nuvlo::testing
