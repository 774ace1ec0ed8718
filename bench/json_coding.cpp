// Record coding and writing throughput, against Boost's own serializer as the baseline.
#include <benchmark/benchmark.h>
#include <boost/json/serialize.hpp>

#include "Platform/JSON/Coding.h"

namespace {

using namespace nuvlo::json;

struct Sample {
    std::string id;
    std::optional<std::string> title;
    std::vector<double> scores;
    std::map<std::string, std::int64_t> counts;
    Date createdAt;

    static Sample decode(const Decoder& in)
    {
        const auto object = in.object();
        return {object.required<std::string>("id"), object.optional<std::string>("title"),
                object.required<std::vector<double>>("scores"),
                object.required<std::map<std::string, std::int64_t>>("counts"), object.required<Date>("created_at")};
    }
    boost::json::value encode(const Encoder& out) const
    {
        return out.object()
            .field("id", id)
            .field("title", title)
            .field("scores", scores)
            .field("counts", counts)
            .field("created_at", createdAt)
            .finish();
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
    for (auto _ : state) {
        benchmark::DoNotOptimize(write(document));
    }
}
BENCHMARK(writeValue);

void boostSerializeValue(benchmark::State& state)
{
    const boost::json::value document = parse(sampleList());
    for (auto _ : state) {
        benchmark::DoNotOptimize(boost::json::serialize(document));
    }
}
BENCHMARK(boostSerializeValue);

} // namespace

BENCHMARK_MAIN();
