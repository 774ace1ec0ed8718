// The recorder's history and analysis against the stand-in backend: meeting rows as the backend
// lists them, and the query items a request carried.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "../Recorder/LiveRecorderTest.h"

namespace nuvlo::testing {

class MeetingHistoryTest : public LiveRecorderTest {
protected:
    using QueryItems = std::vector<std::pair<std::string, std::string>>;

    MeetingHistoryTest();

    // One listed meeting; `extra` is added to the object as it stands (",\"members\":[…]").
    static std::string meetingRow(const std::string& id, const std::string& extra = "");
    // A JSON array of rows "<prefix>0" … "<prefix>n-1".
    static std::string meetingRows(int count, const std::string& prefix = "m");
    // GET "/meetings/<id>" answered with this metadata and a transcript of `segments` (a JSON array).
    void scriptMeeting(const std::string& id, const std::string& metadataExtra, const std::string& segments);
    static QueryItems queryItems(const std::string& target);
    // Runs a task of the recorder to its end.
    template <class T>
    void complete(boost::asio::awaitable<T> task)
    {
        StartedTask<T> started(std::move(task));
        waitFor([&] { return started.done(); });
        started.value();
    }
};

} // namespace nuvlo::testing
