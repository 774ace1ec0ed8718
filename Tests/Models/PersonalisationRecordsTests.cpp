#include <gtest/gtest.h>

#include "Models/CommunicationStyleProfile.h"
#include "Models/UserProfile.h"
#include "Models/UserProfileCreate.h"
#include "Models/WritingSamplesListResponse.h"
#include "RecordCodingTesting.h"

namespace nuvlo::testing {
namespace {

constexpr std::string_view kStyleAttributes = R"({"formality_level":0.7,"avg_sentence_length":14.5,)"
                                              R"("greeting_patterns":["Hi"],"closing_patterns":["Best"],)"
                                              R"("common_phrases":[],"vocabulary_complexity":"moderate",)"
                                              R"("uses_contractions":true,"uses_emojis":false,)"
                                              R"("paragraph_structure":"short","tone_markers":["warm"]})";

std::string styleProfile(std::string_view attributes)
{
    return std::string(R"({"id":"s1","user_id":"u1","context_type":"email","style_attributes":)") +
           std::string(attributes) +
           R"(,"confidence":0.8,"sample_count":12,"created_at":"2024-05-06T15:04:05Z",)"
           R"("updated_at":"2024-05-07T09:00:00Z"})";
}

constexpr std::string_view kWritingSample = R"({"id":"w1","user_id":"u1","source_type":"manual",)"
                                            R"("context_type":"email","content":"Hello","content_hash":"abc",)"
                                            R"("was_edited":false,"created_at":"2024-05-06T15:04:05Z"})";

struct RoundTripCase {
    const char* name;
    std::function<std::string()> run;
    std::string expected;
};

TEST(PersonalisationRecords, EncodeWritesFieldsInOrderAndNoNulls)
{
    const std::vector<RoundTripCase> cases = {
        {"profile with only an id, unknown keys and nulls dropped",
         [] { return roundTrip<UserProfile>(R"({"id":"p1","email":null,"default_tone":null,"shoe_size":44})"); },
         R"({"id":"p1"})"},
        {"full profile",
         [] {
             return roundTrip<UserProfile>(
                 R"({"custom_instructions":"Be brief","id":"p1","full_name":"Sam Lee","preferred_name":"Sam",)"
                 R"("email":"s@example.com","job_title":"Engineer","company_name":"Acme","industry":"Tools",)"
                 R"("default_formality":"professional","default_tone":"direct",)"
                 R"("created_at":"2024-05-06T15:04:05+02:00","updated_at":"2024-05-06T15:04:05.123456",)"
                 R"("profile_version":3})");
         },
         R"({"id":"p1","full_name":"Sam Lee","preferred_name":"Sam","email":"s@example.com","job_title":"Engineer",)"
         R"("company_name":"Acme","industry":"Tools","default_formality":"professional","default_tone":"direct",)"
         R"("custom_instructions":"Be brief","created_at":"2024-05-06T13:04:05Z",)"
         R"("updated_at":"2024-05-06T15:04:05.123456Z","profile_version":3})"},
        {"profile save naming one field", [] {
             UserProfileCreate save;
             save.preferred_name = "Sam";
             return json::encodeJSON(save);
         },
         R"({"preferred_name":"Sam"})"},
        {"profile save keeps tone as plain text",
         [] { return roundTrip<UserProfileCreate>(R"({"default_tone":"Sarcastic","default_formality":"x"})"); },
         R"({"default_formality":"x","default_tone":"Sarcastic"})"},
        {"style profile without the optional attributes and last use",
         [] { return roundTrip<CommunicationStyleProfile>(styleProfile(kStyleAttributes)); },
         styleProfile(kStyleAttributes)},
        {"writing sample without its optional fields", [] { return roundTrip<WritingSample>(kWritingSample); },
         std::string(kWritingSample)},
        {"empty page", [] { return roundTrip<WritingSamplesListResponse>(R"({"samples":[],"total":0,"limit":20,"offset":0})"); },
         R"({"samples":[],"total":0,"limit":20,"offset":0})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.run(), c.expected) << c.name;
}

TEST(PersonalisationRecords, OptionalFieldsAbsentOrNullDecodeAsAbsent)
{
    auto profile = json::decodeJSON<UserProfile>(R"({"id":"p1","default_tone":null})");
    UserProfile expected;
    expected.id = "p1";
    EXPECT_EQ(profile, expected);

    auto sample = json::decodeJSON<WritingSample>(kWritingSample);
    EXPECT_FALSE(sample.app_name || sample.recipient || sample.subject || sample.relationship_type ||
                 sample.edit_distance);

    auto style = json::decodeJSON<CommunicationStyleProfile>(styleProfile(kStyleAttributes));
    EXPECT_FALSE(style.style_attributes.avg_word_length || style.style_attributes.style_summary || style.last_used_at);
    EXPECT_EQ(style.style_attributes.tone_markers, std::vector<std::string>{"warm"});
}

TEST(PersonalisationRecords, BadFieldsFailTheWholeRecordAtTheirPath)
{
    auto withoutToneMarkers = replaced(kStyleAttributes, R"(,"tone_markers":["warm"])");
    auto textFormality = replaced(kStyleAttributes, "0.7", R"("formal")");
    auto sampleWithoutEdited = replaced(kWritingSample, R"("was_edited":false,)");
    auto sampleWithoutCreated = replaced(kWritingSample, R"(,"created_at":"2024-05-06T15:04:05Z")");

    struct Case {
        const char* name;
        RecordDecoder decoder;
        std::string body;
        std::string path;
    };
    const std::vector<Case> cases = {
        {"profile without id", RecordDecoder::of<UserProfile>(), R"({"email":"a"})", "id"},
        {"profile id null", RecordDecoder::of<UserProfile>(), R"({"id":null})", "id"},
        {"tone with a capital letter", RecordDecoder::of<UserProfile>(), R"({"id":"p","default_tone":"Warm"})",
         "default_tone"},
        {"tone outside the enumeration", RecordDecoder::of<UserProfile>(), R"({"id":"p","default_tone":"sarcastic"})",
         "default_tone"},
        {"formality of the wrong type", RecordDecoder::of<UserProfile>(), R"({"id":"p","default_formality":1})",
         "default_formality"},
        {"date that is not a date", RecordDecoder::of<UserProfile>(), R"({"id":"p","created_at":"2024-05-06"})",
         "created_at"},
        {"date given as a number", RecordDecoder::of<UserProfile>(), R"({"id":"p","created_at":1714000000})",
         "created_at"},
        {"version that is not an integer", RecordDecoder::of<UserProfile>(), R"({"id":"p","profile_version":2.5})",
         "profile_version"},
        {"save with a non-text field", RecordDecoder::of<UserProfileCreate>(), R"({"email":false})", "email"},
        {"attributes without tone markers", RecordDecoder::of<CommunicationStyleProfile>(),
         styleProfile(withoutToneMarkers), "style_attributes.tone_markers"},
        {"formality level given as text", RecordDecoder::of<CommunicationStyleProfile>(), styleProfile(textFormality),
         "style_attributes.formality_level"},
        {"sample without was_edited", RecordDecoder::of<WritingSample>(), sampleWithoutEdited, "was_edited"},
        {"sample without created_at", RecordDecoder::of<WritingSample>(), sampleWithoutCreated, "created_at"},
        {"bad sample inside a page", RecordDecoder::of<WritingSamplesListResponse>(),
         R"({"samples":[)" + std::string(kWritingSample) + R"(,{"id":"w2"}],"total":2,"limit":2,"offset":0})",
         "samples[1].user_id"},
        {"page without total", RecordDecoder::of<WritingSamplesListResponse>(), R"({"samples":[],"limit":2,"offset":0})",
         "total"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failurePath(c.decoder, c.body), c.path) << c.name;
}

TEST(PersonalisationRecords, EnumerationsMatchTheirRawTextsExactly)
{
    EXPECT_EQ(json::fromRawText<ToneType>("warm"), ToneType::warm);
    EXPECT_EQ(json::fromRawText<ToneType>("Warm"), std::nullopt);
    EXPECT_EQ(json::fromRawText<ToneType>(" warm"), std::nullopt);
    EXPECT_EQ(json::fromRawText<FormalityLevel>("formal"), FormalityLevel::formal);
    constexpr auto tones = json::allCases<ToneType>();
    EXPECT_EQ(std::vector(tones.begin(), tones.end()),
              (std::vector{ToneType::friendly, ToneType::business, ToneType::technical, ToneType::warm,
                           ToneType::direct, ToneType::conversational}));
    constexpr auto levels = json::allCases<FormalityLevel>();
    EXPECT_EQ(std::vector(levels.begin(), levels.end()),
              (std::vector{FormalityLevel::casual, FormalityLevel::professional, FormalityLevel::formal}));
}

} // namespace
} // namespace nuvlo::testing
