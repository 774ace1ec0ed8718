#include <limits>
#include <map>

#include <gtest/gtest.h>

#include "Platform/JSON/Coding.h"
#include "Platform/JSON/IntegerValue.h"
#include "Platform/JSON/WholeObject.h"
#include "Support/OutsideNumbers.h"

namespace nuvlo::json {
namespace {

using namespace std::chrono;

enum class Tone { friendly, business, awaitingInput };

constexpr std::array<RawCase<Tone>, 3> rawCases(Tone)
{
    return {{{Tone::friendly, "friendly"}, {Tone::business, "business"}, {Tone::awaitingInput, "awaiting_user_input"}}};
}

// Carried as the array [width, height]; extra elements are ignored.
struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;

    static Size decode(const Decoder& in)
    {
        const auto elements = in.array();
        return {elements.element<std::int64_t>(0), elements.element<std::int64_t>(1)};
    }
    boost::json::value encode(const Encoder& out) const { return out.array().append(width).append(height).finish(); }
    friend bool operator==(const Size&, const Size&) = default;
};

struct Settings {
    std::string id;
    std::optional<std::string> name;
    Tone tone = Tone::friendly;
    std::optional<Tone> fallbackTone;
    std::string style;  // "relative" when absent or null
    Size widgetSize;
    std::vector<std::string> tags;
    std::map<std::string, std::int64_t> counts;
    std::optional<Date> createdAt;

    static constexpr auto fields()
    {
        return json::fields(required("id", &Settings::id), optional("name", &Settings::name),
                            required("tone", &Settings::tone), optional("fallback_tone", &Settings::fallbackTone),
                            defaulted("style", &Settings::style, "relative"),
                            required("widget_size", &Settings::widgetSize), required("tags", &Settings::tags),
                            required("counts", &Settings::counts), optional("created_at", &Settings::createdAt));
    }
};

struct Envelope {
    Settings settings;
    std::vector<Settings> history;

    static constexpr auto fields()
    {
        return json::fields(required("settings", &Envelope::settings), required("history", &Envelope::history));
    }
};

constexpr const char* minimalSettings =
    R"({"id":"s1","tone":"business","widget_size":[480,320],"tags":[],"counts":{}})";

TEST(RecordCoding, DecodesAndEncodesInFieldOrder)
{
    const auto settings = decodeJSON<Settings>(
        R"({"created_at":"2024-05-01T12:30:45Z","counts":{"someKey":2,"other_key":3},"tags":["a","b"],)"
        R"("widget_size":[480,320,7],"style":"absolute","fallback_tone":"awaiting_user_input","tone":"business",)"
        R"("name":"Ann","id":"s1","unknown":{"deep":[1,2]}})");
    EXPECT_EQ(settings.id, "s1");
    EXPECT_EQ(settings.name, "Ann");
    EXPECT_EQ(settings.tone, Tone::business);
    EXPECT_EQ(settings.fallbackTone, Tone::awaitingInput);
    EXPECT_EQ(settings.style, "absolute");
    EXPECT_EQ(settings.widgetSize, (Size{480, 320}));
    EXPECT_EQ(settings.tags, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(settings.createdAt, Date(sys_days(2024y / May / 1) + 12h + 30min + 45s));

    EXPECT_EQ(encodeJSON(settings),
              R"({"id":"s1","name":"Ann","tone":"business","fallback_tone":"awaiting_user_input","style":"absolute",)"
              R"("widget_size":[480,320],"tags":["a","b"],"counts":{"other_key":3,"someKey":2},)"
              R"("created_at":"2024-05-01T12:30:45Z"})");
}

TEST(RecordCoding, AbsentOrNullOptionalsStayAbsentAndAreNeverWritten)
{
    const char* documents[] = {
        minimalSettings,
        R"({"id":"s1","name":null,"fallback_tone":null,"style":null,"created_at":null,"tone":"business",)"
        R"("widget_size":[480,320],"tags":[],"counts":{}})",
    };
    for (const char* document : documents) {
        const auto settings = decodeJSON<Settings>(document);
        EXPECT_FALSE(settings.name);
        EXPECT_FALSE(settings.fallbackTone);
        EXPECT_FALSE(settings.createdAt);
        EXPECT_EQ(settings.style, "relative");
        EXPECT_EQ(encodeJSON(settings),
                  R"({"id":"s1","tone":"business","style":"relative","widget_size":[480,320],"tags":[],"counts":{}})");
    }
}

TEST(RecordCoding, FailuresNameTheFieldThatBroke)
{
    using Kind = DecodingError::Kind;
    const auto settings = [](std::string members) {
        return R"({"history":[],"settings":{"id":"s1","tone":"business","widget_size":[480,320],"tags":[],"counts":{})" +
               members + "}}";
    };
    const std::string cases[][3] = {
        {R"({"history":[],"settings":{"tone":"business","widget_size":[1,2],"tags":[],"counts":{}}})", "keyNotFound", "settings.id"},
        {settings(R"(,"id":null)"), "valueNotFound", "settings.id"},
        {settings(R"(,"id":7)"), "typeMismatch", "settings.id"},
        {settings(R"(,"name":false)"), "typeMismatch", "settings.name"},
        {settings(R"(,"style":1)"), "typeMismatch", "settings.style"},
        {settings(R"(,"tone":"Business")"), "dataCorrupted", "settings.tone"},
        {settings(R"(,"fallback_tone":"awaitingInput")"), "dataCorrupted", "settings.fallback_tone"},
        {settings(R"(,"widget_size":[480])"), "valueNotFound", "settings.widget_size[1]"},
        {settings(R"(,"widget_size":[480,"320"])"), "typeMismatch", "settings.widget_size[1]"},
        {settings(R"(,"widget_size":[480,320.5])"), "dataCorrupted", "settings.widget_size[1]"},
        {settings(R"(,"widget_size":{"width":480,"height":320})"), "typeMismatch", "settings.widget_size"},
        {settings(R"(,"tags":["a",null])"), "valueNotFound", "settings.tags[1]"},
        {settings(R"(,"counts":{"some_key":"3"})"), "typeMismatch", "settings.counts.some_key"},
        {settings(R"(,"created_at":"2024-05-01")"), "dataCorrupted", "settings.created_at"},
        {R"({"settings":{"id":"s1","tone":"business","widget_size":[1,2],"tags":[],"counts":{}},)"
         R"("history":[{"id":"h1","tone":"friendly","widget_size":[1,2],"tags":[],"counts":{}},{"id":"h2"}]})",
         "keyNotFound", "history[1].tone"},
        {R"([])", "typeMismatch", ""},
    };
    const std::map<std::string, Kind> kinds = {{"keyNotFound", Kind::keyNotFound},
                                               {"valueNotFound", Kind::valueNotFound},
                                               {"typeMismatch", Kind::typeMismatch},
                                               {"dataCorrupted", Kind::dataCorrupted}};
    for (const auto& [document, kind, path] : cases) {
        try {
            decodeJSON<Envelope>(document);
            ADD_FAILURE() << "decoded " << document;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), kinds.at(kind)) << document << ": " << error.what();
            EXPECT_EQ(error.path().toString(), path) << document;
            EXPECT_EQ(std::string(error.what()), path.empty() ? error.description() : path + ": " + error.description());
        }
    }
}

// A defaulted field keeps the member's initializer or takes the listed default; null counts as absent.
struct Defaults {
    std::int64_t threshold = 750;
    std::string modality = "voice";
    std::optional<std::string> note;

    static constexpr auto fields()
    {
        return json::fields(defaulted("threshold", &Defaults::threshold),
                            defaulted("modality", &Defaults::modality, "text"), optional("note", &Defaults::note));
    }
};

TEST(RecordCoding, DefaultedFieldsAndDerivedEquality)
{
    const std::string cases[][2] = {
        {"{}", R"({"threshold":750,"modality":"text"})"},
        {R"({"threshold":null,"modality":null,"note":null})", R"({"threshold":750,"modality":"text"})"},
        {R"({"threshold":5,"modality":"voice","note":"n"})", R"({"threshold":5,"modality":"voice","note":"n"})"},
    };
    for (const auto& [body, expected] : cases) {
        EXPECT_EQ(encodeJSON(decodeJSON<Defaults>(body)), expected) << body;
    }
    EXPECT_THROW(decodeJSON<Defaults>(R"({"threshold":"5"})"), DecodingError) << "a wrong type still fails";

    const Defaults plain;
    Defaults noted;
    noted.note = "n";
    EXPECT_TRUE(equalFields(plain, Defaults{}));
    EXPECT_FALSE(equalFields(plain, noted));
}

// An irregular record: listed fields plus every other member kept as it came.
struct Extensible {
    std::string id;
    std::map<std::string, boost::json::value> additional;

    static constexpr auto fields() { return json::fields(required("id", &Extensible::id)); }

    static Extensible decode(const Decoder& in)
    {
        Extensible record;
        const auto object = in.object();
        decodeFields(object, record);
        for (const auto& member : in.value().get_object()) {
            if (member.key() != "id") {
                record.additional.emplace(member.key(), member.value());
            }
        }
        return record;
    }
    boost::json::value encode(const Encoder& out) const
    {
        ObjectEncoder object = out.object();
        encodeFields(object, *this);
        for (const auto& [key, value] : additional) {
            object.field(key, value);
        }
        return object.finish();
    }
};

TEST(RecordCoding, HandWrittenCodingWinsAndReusesTheFieldList)
{
    const auto record = decodeJSON<Extensible>(R"({"x":[1],"id":"e1"})");
    EXPECT_EQ(record.id, "e1");
    EXPECT_EQ(encodeJSON(record), R"({"id":"e1","x":[1]})");
    try {
        decodeJSON<Extensible>(R"({"x":1})");
        FAIL() << "decoded without its id";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.path().toString(), "id");
    }
}

TEST(RecordCoding, IntegersReadEveryExactNumber)
{
    EXPECT_EQ(decode<std::int64_t>(parse("5")), 5);
    EXPECT_EQ(decode<std::int64_t>(parse("5.0")), 5);
    EXPECT_EQ(decode<std::int64_t>(parse("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(decode<double>(parse("5")), 5.0);
    EXPECT_EQ(decode<double>(parse("1e300")), 1e300);
    // Infinity only in a value built in code: the parser refuses such a number.
    EXPECT_THROW(decode<double>(std::numeric_limits<double>::infinity()), DecodingError);
    EXPECT_THROW(decode<double>(-std::numeric_limits<double>::infinity()), DecodingError);
    const char* refused[] = {"5.5", "9223372036854775808", "1e300", "true", "\"5\""};
    for (const char* text : refused) {
        EXPECT_THROW(decode<std::int64_t>(parse(text)), DecodingError) << text;
    }
    EXPECT_THROW(decode<std::int32_t>(parse("3000000000")), DecodingError);
    EXPECT_THROW(decode<bool>(parse("1")), DecodingError);
}

// Every number from outside becomes an integer through one conversion, its range checked on the
// number itself (the sanitizers see any double converted that did not fit).
TEST(RecordCoding, OneConversionReadsEveryIntegerType)
{
    for (const auto& number : nuvlo::testing::outsideNumbers()) {
        SCOPED_TRACE(number.text);
        const auto value = parse(number.text);
        EXPECT_EQ(integerValue<std::int64_t>(value), number.signed64);
        EXPECT_EQ(integerValue<std::int64_t>(value, Fraction::truncated), number.signed64Truncated);
        EXPECT_EQ(integerValue<std::int32_t>(value), number.signed32);
        EXPECT_EQ(integerValue<std::int32_t>(value, Fraction::truncated), number.signed32Truncated);
        EXPECT_EQ(integerValue<std::uint64_t>(value), number.unsigned64);
        EXPECT_EQ(integerValue<std::uint64_t>(value, Fraction::truncated), number.unsigned64Truncated);
        EXPECT_EQ(integerValue<std::size_t>(value), number.unsigned64);
        EXPECT_EQ(integerValue<std::uint32_t>(value, Fraction::truncated), number.unsigned32Truncated);
        EXPECT_EQ(Decoder(value).integerIfExact(), number.signed64);
    }
    for (const auto& other : {parse("true"), parse("\"5\""), parse("null"), parse("[5]")})
        EXPECT_EQ(integerValue<std::int64_t>(other, Fraction::truncated), std::nullopt) << other;
    // Only a value built in code holds these.
    for (const double number : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                                std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(integerValue<std::uint64_t>(boost::json::value(number), Fraction::truncated), std::nullopt) << number;
}

struct Counts {
    std::optional<std::int64_t> total;
    std::optional<std::int32_t> shown;
    std::optional<std::uint64_t> bytes;

    static constexpr auto fields()
    {
        return json::fields(optional("total", &Counts::total), optional("shown", &Counts::shown),
                            optional("bytes", &Counts::bytes));
    }
};

// A record takes the number its field's type holds and refuses any other with the field's path.
TEST(RecordCoding, AnIntegerFieldTakesOnlyWhatItsTypeHolds)
{
    const auto read = [](const char* key, const char* number) {
        return decodeJSON<Counts>(std::string("{\"") + key + "\":" + number + "}");
    };
    const auto refused = [&](const char* key, const char* number) {
        try {
            read(key, number);
            return std::string("decoded");
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
            return error.path().toString();
        }
    };
    for (const auto& number : nuvlo::testing::outsideNumbers()) {
        SCOPED_TRACE(number.text);
        if (number.signed64)
            EXPECT_EQ(read("total", number.text).total, number.signed64);
        else
            EXPECT_EQ(refused("total", number.text), "total");
        if (number.signed32)
            EXPECT_EQ(read("shown", number.text).shown, number.signed32);
        else
            EXPECT_EQ(refused("shown", number.text), "shown");
        if (number.unsigned64)
            EXPECT_EQ(read("bytes", number.text).bytes, number.unsigned64);
        else
            EXPECT_EQ(refused("bytes", number.text), "bytes");
    }
}

struct Meter {
    float level = 0;
    std::optional<float> peak;

    static constexpr auto fields() { return json::fields(required("level", &Meter::level), optional("peak", &Meter::peak)); }
};

// A float takes any number its range holds, rounded; beyond the largest float is an error, never infinity.
TEST(RecordCoding, FloatsReadEveryNumberInTheirRange)
{
    const auto largest = std::numeric_limits<float>::max();
    EXPECT_EQ(decode<float>(parse("0.25")), 0.25f);
    EXPECT_EQ(decode<float>(parse("3")), 3.0f);
    EXPECT_EQ(decode<float>(parse("0.1")), 0.1f);
    EXPECT_EQ(decode<float>(parse("3.4e38")), 3.4e38f);
    EXPECT_EQ(decode<float>(parse("-3.4028234663852886e38")), -largest);
    EXPECT_EQ(decode<float>(parse("1e-50")), 0.0f);
    const Meter meter{.level = largest, .peak = 0.5f};
    EXPECT_EQ(decodeJSON<Meter>(encodeJSON(meter)).level, largest);
    for (const char* text : {"3.5e38", "1e39", "-1e39", "1e300"}) {
        try {
            decodeJSON<std::vector<Meter>>(std::string(R"([{"level":0},{"level":0,"peak":)") + text + "}]");
            ADD_FAILURE() << "decoded " << text;
        } catch (const DecodingError& error) {
            EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted) << text;
            EXPECT_EQ(error.path().toString(), "[1].peak") << text;
        }
    }
    EXPECT_THROW(decode<float>(parse("\"0.5\"")), DecodingError);
}

TEST(RecordCoding, EncodingFailureNamesTheField)
{
    struct Scaled {
        std::vector<double> scales;
        boost::json::value encode(const Encoder& out) const { return out.object().field("scales", scales).finish(); }
    };
    try {
        encode(Scaled{{1.0, std::numeric_limits<double>::quiet_NaN()}});
        FAIL() << "encoded NaN";
    } catch (const EncodingError& error) {
        EXPECT_EQ(error.path().toString(), "scales[1]");
    }
}

// Infinity, in a value built in code, which an object kept whole could not be written with again.
TEST(RecordCoding, AnObjectKeptWholeRefusesANumberBeyondTheDoubleRange)
{
    try {
        decode<WholeObject>(boost::json::value{{"kept", {1, {{"huge", -std::numeric_limits<double>::infinity()}}}}});
        FAIL() << "decoded -infinity";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::dataCorrupted);
        EXPECT_EQ(error.path().toString(), "kept[1].huge");
    }
    EXPECT_EQ(encodeJSON(decodeJSON<WholeObject>(R"({"kept":[1.5,{"small":1e-400}]})")), R"({"kept":[1.5,{"small":0}]})");
}

TEST(RecordCoding, EnumerationsByExactRawText)
{
    EXPECT_EQ(fromRawText<Tone>("awaiting_user_input"), Tone::awaitingInput);
    EXPECT_FALSE(fromRawText<Tone>("awaitingInput"));
    EXPECT_FALSE(fromRawText<Tone>("friendly "));
    EXPECT_EQ(rawText(Tone::business), "business");
    EXPECT_EQ(allCases<Tone>(), (std::array{Tone::friendly, Tone::business, Tone::awaitingInput}));
}

// A record named in camelCase and coded through the key strategies.
struct CancelResponse {
    bool success = false;
    std::string agentTaskId;
    std::optional<std::string> baseUrl;
    std::map<std::string, std::string> extraInfo;

    static constexpr auto fields()
    {
        using T = CancelResponse;
        return json::fields(required("success", &T::success), required("agentTaskId", &T::agentTaskId),
                            optional("baseUrl", &T::baseUrl), required("extraInfo", &T::extraInfo));
    }
};

TEST(RecordCoding, KeyStrategiesConvertFieldKeysButNeverMapKeys)
{
    for (const char* urlKey : {"base_url", "BASE_URL"}) {
        const std::string text = std::string(R"({"success":true,"agent_task_id":"t1","extra_info":{"someKey":"a","other_key":"b"},")") +
                                 urlKey + R"(":"http://x"})";
        const auto response = decodeJSON<CancelResponse>(text, KeyDecodingStrategy::convertFromSnakeCase);
        EXPECT_EQ(response.agentTaskId, "t1");
        EXPECT_EQ(response.baseUrl, "http://x") << urlKey;
        EXPECT_EQ(response.extraInfo, (std::map<std::string, std::string>{{"someKey", "a"}, {"other_key", "b"}}));

        EXPECT_EQ(encodeJSON(response, KeyEncodingStrategy::convertToSnakeCase),
                  R"({"success":true,"agent_task_id":"t1","base_url":"http://x","extra_info":{"other_key":"b","someKey":"a"}})");
    }
    // Without the strategy the snake_case keys do not match, and the failure names the field as written.
    try {
        decodeJSON<CancelResponse>(R"({"success":true,"agent_task_id":"t1","extra_info":{}})");
        FAIL() << "decoded without key conversion";
    } catch (const DecodingError& error) {
        EXPECT_EQ(error.kind(), DecodingError::Kind::keyNotFound);
        EXPECT_EQ(error.path().toString(), "agentTaskId");
    }
    // Records keyed in snake_case go out unchanged through the snake-case encoder.
    EXPECT_EQ(encodeJSON(decodeJSON<Settings>(minimalSettings), KeyEncodingStrategy::convertToSnakeCase),
              R"({"id":"s1","tone":"business","style":"relative","widget_size":[480,320],"tags":[],"counts":{}})");
}

} // namespace
} // namespace nuvlo::json
