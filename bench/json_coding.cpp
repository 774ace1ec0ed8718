// Record coding and writing throughput, against Boost's own serializer as the baseline. The
// writers count the bytes they write, so the two compare per byte, and fail when they write none.
#include <benchmark/benchmark.h>
#include <boost/json/serialize.hpp>

#include "Models/MeetingListItem.h"
#include "Platform/JSON/Coding.h"
#include "WrittenBytes.h"
#include "FixedIterations.h"

namespace {

using namespace nuvlo::json;
using nuvlo::bench::countWrittenBytes;

struct Sample {
    std::string id;
    std::optional<std::string> title;
    std::vector<double> scores;
    std::map<std::string, std::int64_t> counts;
    Date createdAt;

    static constexpr auto fields()
    {
        return nuvlo::json::fields(required("id", &Sample::id), optional("title", &Sample::title),
                                   required("scores", &Sample::scores), required("counts", &Sample::counts),
                                   required("created_at", &Sample::createdAt));
    }
};

std::string sampleList()
{
    std::string text = "[";
    for (int i = 0; i < 100; ++i) {
        text += (i ? "," : "");
        text += R"({"id":"s)" + std::to_string(i) + R"(","title":"Weekly sync","scores":[120.5,1.4,2,0.3333333333333333],)"
                R"("counts":{"a":1,"b":2},"created_at":"2024-05-01T12:30:45.123456","extra":{"ignored":true}})";
    }
    return text + "]";
}

void decodeRecords(benchmark::State& state)
{
    const boost::json::value document = parse(sampleList());
    for (auto _ : state) {
        benchmark::DoNotOptimize(decode<std::vector<Sample>>(document));
    }
}
BENCHMARK(decodeRecords);

void encodeAndWriteRecords(benchmark::State& state)
{
    const auto records = decodeJSON<std::vector<Sample>>(sampleList());
    for (auto _ : state) {
        benchmark::DoNotOptimize(encodeJSON(records));
    }
}
BENCHMARK(encodeAndWriteRecords);

void writeValue(benchmark::State& state)
{
    const boost::json::value document = parse(sampleList());
    countWrittenBytes(state, [&document] { return write(document); });
}
BENCHMARK(writeValue)->Apply(nuvlo::bench::iterationsFromEnvironment);

void boostSerializeValue(benchmark::State& state)
{
    const boost::json::value document = parse(sampleList());
    countWrittenBytes(state, [&document] { return boost::json::serialize(document); });
}
BENCHMARK(boostSerializeValue)->Apply(nuvlo::bench::iterationsFromEnvironment);

// The meeting history as the backend sends it: 50 meetings with members and analysis summaries.
boost::json::value meetingList()
{
    std::string text = "[";
    for (int i = 0; i < 50; ++i) {
        text += (i ? "," : "");
        text += R"({"id":"m)" + std::to_string(i) + R"(","name":"Weekly \"sync\" — planning & review","purpose":null,)"
                R"("participants":["Ann","Bo","Chidi"],"start_time":"2024-05-01T12:30:45.123456+02:00",)"
                R"("end_time":"2024-05-01T13:30:45Z","duration_seconds":3600.25,"audio_path":"/Users/ann/Documents/Nuvlo/Recordings/m.wav",)"
                R"("transcript_path":"/Users/ann/Documents/Nuvlo/Recordings/m.json","is_post_processed":true,)"
                R"("analysis_summary":{"count":3,"latest_filename":"summary_2024.md","latest_timestamp":"2024-05-01T14:00:00Z",)"
                R"("pending_action_count":2},"session_id":"s-42","audio_source":"microphone",)"
                R"("members":[{"id":"p1","source":"microphone","is_post_processed":true,"start_time":"2024-05-01T12:30:45Z",)"
                R"("duration_seconds":1800.5,"timeline_offset_seconds":0,"recording_part_index":0}]})";
    }
    return encode(decodeJSON<std::vector<nuvlo::MeetingListItem>>(text + "]"));
}

void writeMeetingList(benchmark::State& state)
{
    const boost::json::value document = meetingList();
    countWrittenBytes(state, [&document] { return write(document); });
}
BENCHMARK(writeMeetingList)->Apply(nuvlo::bench::iterationsFromEnvironment);

void boostSerializeMeetingList(benchmark::State& state)
{
    const boost::json::value document = meetingList();
    countWrittenBytes(state, [&document] { return boost::json::serialize(document); });
}
BENCHMARK(boostSerializeMeetingList)->Apply(nuvlo::bench::iterationsFromEnvironment);

} // namespace

BENCHMARK_MAIN();
