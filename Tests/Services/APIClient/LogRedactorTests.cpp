#include <functional>

#include <gtest/gtest.h>

#include "Platform/JSON/JSONWriter.h"
#include "Support/LogRedactor.h"

namespace nuvlo {
namespace {

TEST(LogRedactorTests, MasksTheValuesOfSecretKeysInJSON)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"({"api_key":"sk-live-1","provider":"openai"})", R"({"api_key":"<redacted>","provider":"openai"})"},
        {R"({"apiKey":"x","hostToken":"y","refresh_token":"z","my_private_key":"k","user":{"password":"p"}})",
         R"({"apiKey":"<redacted>","hostToken":"<redacted>","refresh_token":"<redacted>","my_private_key":"<redacted>","user":{"password":"<redacted>"}})"},
        // Whole values, whatever their type.
        {R"({"secret":{"a":1},"token":[1,2],"max_tokens":512})", R"({"secret":"<redacted>","token":"<redacted>","max_tokens":512})"},
        // Key records: a provider key's "value" and "key" are the key.
        {R"({"type":"provider_key_store","name":"openai","value":"sk-2"})",
         R"({"type":"provider_key_store","name":"openai","value":"<redacted>"})"},
        {R"({"api_keys":[{"provider":"a","value":"sk-3"}],"value":7})", R"({"api_keys":[{"provider":"a","value":"<redacted>"}],"value":7})"},
        {R"({"provider":"openai","key":"sk-4"})", R"({"provider":"openai","key":"<redacted>"})"},
        // A record named by a secret's name holds that secret, whatever else it says it is.
        {R"({"name":"OPENAI_API_KEY","value":"sk-6","type":42})", R"({"name":"OPENAI_API_KEY","value":"<redacted>","type":42})"},
        {R"({"name":"OPENAI_API_KEY","value":"sk-7"})", R"({"name":"OPENAI_API_KEY","value":"<redacted>"})"},
        {R"({"name":"OPENAI_API_KEY","value":"sk-8","type":[1,"two",null]})",
         R"({"name":"OPENAI_API_KEY","value":"<redacted>","type":[1,"two",null]})"},
        {R"({"name":"model","value":"gpt-x"})", R"({"name":"model","value":"gpt-x"})"},
        // Secrets inside texts of other keys.
        {R"({"detail":"header Authorization: Bearer abc.def was refused"})", R"({"detail":"header Authorization: <redacted>"})"},
        {R"(["token=abc&x=1"])", R"(["token=<redacted>&x=1"])"},
        // A page's token-connect submit.
        {R"({"type":"requestTokenConnect","requestId":"q1","friendlyName":"Files","token":"Bearer sk-5"})",
         R"({"type":"requestTokenConnect","requestId":"q1","friendlyName":"Files","token":"<redacted>"})"},
    };
    for (const auto& [body, logged] : cases)
        EXPECT_EQ(LogRedactor::body(body), logged) << body;
}

TEST(LogRedactorTests, MasksSecretsInTextThatDoesNotParse)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"token=abc123&page=2", "token=<redacted>&page=2"},
        {"/sessions?access_token=abc&x=1#top", "/sessions?access_token=<redacted>&x=1#top"},
        {"Authorization: Bearer sk-h-1\nAccept: */*", "Authorization: <redacted>\nAccept: */*"},
        {"X-Nuvlo-Token: 0123abcd", "X-Nuvlo-Token: <redacted>"},
        {"sent bearer abc.def-1 to it", "sent bearer <redacted> to it"},
        {R"({"api_key": "sk-live-12)", R"({"api_key": "<redacted>)"},
        {R"({'password': 'a\'b', "n": 1)", R"({'password': '<redacted>'b', "n": 1)"},
        {R"({"webview_token":"a\"b","x":1)", R"({"webview_token":"<redacted>","x":1)"},
        {"secret_key = s3cr3t; next", "secret_key = <redacted>; next"},
        {"no secrets: tokens=5, key=space", "no secrets: tokens=5, key=space"},
        {"note: token=abc", "note: token=<redacted>"},
        // Quoted names that no bare name spells: with other characters, and with escapes.
        {R"({"refre=_token":["sk-1",2],"n":1)", R"({"refre=_token":<redacted>,"n":1)"},
        {R"({"api\u005fkey":"sk-2","n":1)", R"({"api\u005fkey":"<redacted>","n":1)"},
        {R"("{\"api\\u005fkey\":\"sk-3\",\"n\":1)", R"("{\"api\\u005fkey\":\"<redacted>\",\"n\":1)"},
    };
    for (const auto& [text, logged] : cases) {
        EXPECT_EQ(LogRedactor::text(text), logged) << text;
        EXPECT_EQ(LogRedactor::body(text), logged) << text;
    }
    EXPECT_EQ(LogRedactor::header("Authorization", "Bearer x"), "Authorization: <redacted>");
    EXPECT_EQ(LogRedactor::header("Cookie", "session=1"), "Cookie: <redacted>");
    EXPECT_EQ(LogRedactor::header("Accept", "application/json"), "Accept: application/json");
}

TEST(LogRedactorTests, CutsALongEchoOnACharacterBoundaryAndSaysHowLongItWas)
{
    const std::string exact(LogRedactor::echoLimit, 'a');
    EXPECT_EQ(LogRedactor::body(exact), exact);

    const std::string longer = std::string(LogRedactor::echoLimit - 1, 'a') + "é" + "bbb";
    EXPECT_EQ(LogRedactor::body(longer),
              std::string(LogRedactor::echoLimit - 1, 'a') + "… (" + std::to_string(longer.size()) + " bytes)");

    // A long JSON body is masked before it is cut; a huge one is cut and its text masked, so a
    // secret at the cut shows nothing of itself.
    const std::string json = R"({"token":"t","text":")" + std::string(5000, 'x') + R"("})";
    const auto logged = LogRedactor::body(json);
    EXPECT_TRUE(logged.starts_with(R"({"token":"<redacted>","text":"xxx)")) << logged.substr(0, 40);
    EXPECT_TRUE(logged.ends_with("… (" + std::to_string(json.size()) + " bytes)"));
    const std::string huge = std::string(LogRedactor::echoLimit - 12, ' ') + R"("api_key":"sk-cut-here)" + std::string(70000, 'z');
    const auto cut = LogRedactor::body(huge);
    EXPECT_EQ(cut.find("sk-"), std::string::npos);
    EXPECT_TRUE(cut.ends_with("… (" + std::to_string(huge.size()) + " bytes)"));
}

TEST(LogRedactorTests, KnowsTheSecretKeysInEverySpelling)
{
    for (const auto* name : {"token", "access_token", "refresh_token", "host_token", "webview_token", "api_key", "apiKey",
                             "secret", "password", "private_key", "secret_key", "Authorization", "X-Nuvlo-Token",
                             "accessToken", "github_token", "Set-Cookie", "id_token", "idToken", "client_secret",
                             "clientSecret", "confirmPassword", "new_password", "password_confirmation", "device_code",
                             "deviceCode", "X-Api-Key", "openaiApiKey", "APIKey", "Proxy-Authorization", "cookies"})
        EXPECT_TRUE(LogRedactor::isSecretKey(name)) << name;
    for (const auto* name : {"tokens", "max_tokens", "token_count", "tokenType", "token_url", "key", "value", "provider",
                             "monkey", "code", "state", "user_code", "keyboard", "api_version"})
        EXPECT_FALSE(LogRedactor::isSecretKey(name)) << name;
}

// Every family of secret names in each form a log line meets it: a JSON body at some depth, the
// same body cut short, a URL query and a header. The secret goes; what stands beside it stays.
TEST(LogRedactorTests, MasksEveryFamilyInJSONBrokenJSONQueriesAndHeaders)
{
    const std::string secret = "Zq9-s3cr3t";
    for (const std::string name : {"token", "id_token", "accessToken", "X-Nuvlo-Token", "secret", "client_secret",
                                   "password", "confirmPassword", "api_key", "apiKey", "X-Api-Key", "authorization",
                                   "Proxy-Authorization", "cookie", "Set-Cookie", "device_code", "private_key"}) {
        SCOPED_TRACE(name);
        const auto json = R"({"outer":{"list":[{")" + name + R"(":")" + secret + R"(","n":1}]},"page":2})";
        const auto broken = json.substr(0, json.find("}]}"));
        const auto query = "/sessions?" + name + "=" + secret + "&page=2";
        for (const auto& [form, logged] : std::vector<std::pair<std::string, std::string>>{
                 {"json", LogRedactor::body(json)},
                 {"broken", LogRedactor::body(broken)},
                 {"query", LogRedactor::text(query)},
                 {"header", LogRedactor::header(name, secret)},
                 {"header line", LogRedactor::text(name + ": " + secret + "\nAccept: */*")}}) {
            EXPECT_EQ(logged.find(secret), std::string::npos) << form << ": " << logged;
            EXPECT_NE(logged.find(LogRedactor::mask), std::string::npos) << form << ": " << logged;
        }
        EXPECT_NE(LogRedactor::body(json).find(R"("n":1}]},"page":2)"), std::string::npos);
        EXPECT_NE(LogRedactor::body(broken).find(R"("n":1)"), std::string::npos);
        EXPECT_TRUE(LogRedactor::text(query).starts_with("/sessions?" + name + "=")) << LogRedactor::text(query);
    }
}

// A secret key's value in each shape, beside markers that must stay. The secrets are a text and a
// number; the embedded shapes hold the key inside a JSON string, once or twice encoded.
struct SecretShape {
    std::string name;
    std::function<boost::json::object(const std::string& key)> members;
};

const std::string shapeSecret = "S3CR3T-q7";
const std::string shapeNumber = "73317331";

std::vector<SecretShape> secretShapes()
{
    const auto number = std::stoll(shapeNumber);
    const auto embedded = [](const std::string& key) {
        return json::write(boost::json::object{{key, shapeSecret}, {"note", "MARK-inside"}});
    };
    return {
        {"string", [](const std::string& key) { return boost::json::object{{key, shapeSecret}}; }},
        {"number", [number](const std::string& key) { return boost::json::object{{key, number}}; }},
        {"object", [number](const std::string& key) {
             return boost::json::object{{key, boost::json::object{{"id", shapeSecret}, {"n", number}}}};
         }},
        {"array", [number](const std::string& key) {
             return boost::json::object{{key, boost::json::array{shapeSecret, number}}};
         }},
        {"nested object", [](const std::string& key) {
             const boost::json::array list{"x", boost::json::object{{"c", shapeSecret}}};
             return boost::json::object{{key, boost::json::object{{"a", boost::json::object{{"b", list}}}}}};
         }},
        {"escaped string", [](const std::string& key) {
             return boost::json::object{{key, "say \"" + shapeSecret + "\" and }{\\\" twice"}};
         }},
        {"doubly escaped", [](const std::string& key) {
             return boost::json::object{{key, json::write(boost::json::object{{"a", "x \"" + shapeSecret + "\" ]}"}})}};
         }},
        {"key in a JSON string", [embedded](const std::string& key) {
             return boost::json::object{{"payload", embedded(key)}};
         }},
        {"key in a JSON string twice", [embedded](const std::string& key) {
             return boost::json::object{{"payload", json::write(boost::json::object{{"inner", embedded(key)}})}};
         }},
    };
}

// The text as a JSON string whose quotes are written "\u0022", as some encoders do.
std::string encodedWithEscapedQuotes(std::string_view text)
{
    std::string encoded = "\"";
    for (const char c : text)
        encoded += c == '"' ? std::string("\\u0022") : c == '\\' ? std::string("\\\\") : std::string(1, c);
    return encoded + "\"";
}

// Each secret key, each shape, in a body under the echo limit, past it, past the size read as
// JSON, and one whose secret stands where the echo is cut; each as JSON, as text that does not
// parse (its end lost) and as a JSON string that holds the message (a backend that encoded twice),
// its quotes escaped as "\"" or as "\u0022".
TEST(LogRedactorTests, MasksASecretOfEveryShapeInBodiesOfEverySizeAndForm)
{
    struct Size {
        std::string name;
        std::size_t before;
        std::size_t after;
    };
    const std::vector<Size> sizes = {{"small", 0, 0},
                                     {"past the echo", 0, 8 * 1024},
                                     {"past the JSON limit", 0, 70 * 1024},
                                     {"at the cut", LogRedactor::echoLimit - 48, 70 * 1024}};
    for (const std::string key : {"secret", "client_secret", "api_key", "apiKey", "X-Api-Key", "access_token", "token",
                                  "id_token", "accessToken", "X-Nuvlo-Token", "password", "confirmPassword",
                                  "authorization", "Proxy-Authorization", "cookie", "Set-Cookie", "device_code",
                                  "private_key", "x=y_token"})
        for (const auto& shape : secretShapes())
            for (const auto& size : sizes) {
                boost::json::object message{{"before", "MARK-before"}, {"lead", std::string(size.before, 'l')}};
                for (const auto& member : shape.members(key))
                    message.insert(member);
                message.insert({{"after", "MARK-after"}, {"pad", std::string(size.after, 'p')}});
                const auto body = json::write(message);
                const auto broken = body.substr(0, body.size() - 2);
                const auto encoded = json::write(boost::json::value(body));
                for (const auto& [form, text] : std::vector<std::pair<std::string, std::string>>{
                         {"json", body}, {"broken", broken}, {"encoded", encoded},
                         {"encoded with \\u0022", encodedWithEscapedQuotes(body)}}) {
                    const auto logged = LogRedactor::body(text);
                    const auto row = key + ", " + shape.name + ", " + size.name + ", " + form + ": " + logged.substr(0, 300);
                    EXPECT_EQ(logged.find(shapeSecret), std::string::npos) << row;
                    EXPECT_EQ(logged.find(shapeNumber), std::string::npos) << row;
                    EXPECT_NE(logged.find("MARK-before"), std::string::npos) << row;
                    if (size.before == 0) {
                        EXPECT_NE(logged.find("MARK-after"), std::string::npos) << row;
                    }
                    if (size.before == 0 && shape.name.starts_with("key in")) {
                        EXPECT_NE(logged.find("MARK-inside"), std::string::npos) << row;
                    }
                }
            }
}

// A key or a value begun inside a string ends with that string: a value it breaks off is masked to
// its end, a name it breaks off is no name, and the secrets after it are found as they stand, also
// where a value read from inside a string ran on to the opening quote of the next key.
TEST(LogRedactorTests, AKeyOrValueBrokenInsideAStringEndsWithThatString)
{
    using boost::json::object;
    const auto payload = json::write(object{{"access_token", boost::json::array{shapeSecret, 1}},
                                            {"inner", json::write(object{{"api_key", shapeSecret}})}});
    // Each opens a string inside the event type that the event type ends; the name of the key
    // after the secret ends as that opened one would, so read together they make one secret "name".
    struct Case {
        std::string eventType;
        std::string secretKey;
        std::string later;
    };
    const std::vector<Case> cases = {
        {"unhe\"access_token\":\"/proc/1/task/2", "secret", "note"},
        {"unhe\"access[token\":\"/proc/9955/task/9991", "secret", "notes_token\":\"y"},
        {"it's", "secret", "notes_token': 1"},
        // A key inside the event type whose quoted "value" runs to the secret's opening quote.
        {"mcp_token_:", "secret", "note"},
        {"mcp_token_:", "a+cess_token", "note"},
        {"mcp_token_:", "acces s_token", "note"},
        {"mcp_token_: ", "a+cess_token", "note"},
    };
    for (const auto& [eventType, secretKey, later] : cases)
        for (const std::size_t pad : {std::size_t(0), std::size_t(70 * 1024)}) {
            object fields{{"event_type", eventType}, {secretKey, shapeSecret}, {later, "n"}};
            fields["note"] = "MARK-after";
            fields["payload"] = payload;
            fields["pad"] = std::string(pad, 'p');
            const auto logged = LogRedactor::body(json::write(fields));
            EXPECT_EQ(logged.find(shapeSecret), std::string::npos) << logged.substr(0, 400);
            EXPECT_NE(logged.find("MARK-after"), std::string::npos) << logged.substr(0, 400);
        }
}

// Names that are secrets only in their context: the "value" and "key" of a provider's key record,
// and an OAuth callback's "code" and "state".
TEST(LogRedactorTests, MasksKeyRecordsAndCallbackGrantsWhereverTheyAppear)
{
    const std::vector<std::pair<std::string, std::string>> cases = {
        // A key record whose text was cut, either order.
        {R"({"type":"provider_key_store","value":"sk-abc)", R"({"type":"provider_key_store","value":"<redacted>)"},
        {R"({"value":"sk-abc","type":"provider_key_store","n":1)", R"({"value":"<redacted>","type":"provider_key_store","n":1)"},
        {R"({"provider":"openai","key":"sk-abc)", R"({"provider":"openai","key":"<redacted>)"},
        {R"({"api_keys":[{"id":"a","value":"sk-abc")", R"({"api_keys":[{"id":"a","value":"<redacted>")"},
        // The callback as a URL, a query value inside a text, and as a body.
        {"nuvlo://mcp/slack_oauth_callback?code=c0de&state=st4te", "nuvlo://mcp/slack_oauth_callback?code=<redacted>&state=<redacted>"},
        {"Opening nuvlo://auth/callback#state=st4te&code=c0de now", "Opening nuvlo://auth/callback#state=<redacted>&code=<redacted> now"},
        {R"({"state":"st4te","code":"c0de"})", R"({"state":"<redacted>","code":"<redacted>"})"},
        {R"({"redirect":"https://x.test/cb?code=c0de&state=st4te&ok=1"})",
         R"({"redirect":"https://x.test/cb?code=<redacted>&state=<redacted>&ok=1"})"},
        // A device-flow answer and a sign-in body.
        {R"({"device_code":"dev-c0de","user_code":"ABCD-1234","verification_uri":"https://github.com/login/device","interval":5})",
         R"({"device_code":"<redacted>","user_code":"ABCD-1234","verification_uri":"https://github.com/login/device","interval":5})"},
        {R"({"email":"a@b.test","password":"pw1","confirmPassword":"pw1"})",
         R"({"email":"a@b.test","password":"<redacted>","confirmPassword":"<redacted>"})"},
        // Elsewhere these names are plain.
        {R"({"code":404,"state":"running","value":3})", R"({"code":404,"state":"running","value":3})"},
        {R"({"code":"E1","value":"v1")", R"({"code":"E1","value":"v1")"},
        {"exit code=3, state=idle", "exit code=3, state=idle"},
    };
    for (const auto& [text, logged] : cases)
        EXPECT_EQ(LogRedactor::body(text), logged) << text;
}

} // namespace
} // namespace nuvlo

namespace nuvlo {
namespace {

TEST(LogRedactorURLTests, ShowsAURLWithoutItsUserInformationQueryOrFragment)
{
    const std::vector<std::pair<std::string, std::string>> cases{
        {"nuvlo://auth/callback?access_token=secret&refresh_token=r#state", "nuvlo://auth/callback"},
        {"nuvlo://mcp/slack_oauth_callback?code=abc&state=xyz", "nuvlo://mcp/slack_oauth_callback"},
        {"https://user:password@example.com:8443/a/b?c=d", "https://example.com:8443/a/b"},
        {"nuvlo://auth/callback", "nuvlo://auth/callback"},
        {"mailto:someone@example.com?subject=hi", "mailto:someone@example.com"},
        {"not a url?token=secret", "not a url"},
        {"#fragment-only", ""},
    };
    for (const auto& [url, shown] : cases)
        EXPECT_EQ(LogRedactor::url(url), shown) << url;
}

} // namespace
} // namespace nuvlo
