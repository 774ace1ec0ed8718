#include "Support/PeerSecretEcho.h"

#include <boost/json/object.hpp>

#include "Platform/JSON/JSONWriter.h"

namespace nuvlo::testing {

const std::vector<PeerSecretShape>& PeerSecretEcho::shapes()
{
    // A header runs to its line's end, so those come last, each on its own line.
    static const std::vector<PeerSecretShape> all = {
        {"query pair", "access_token=ECHO-S01", {"ECHO-S01"}},
        {"colon pair", "refresh_token: ECHO-S02", {"ECHO-S02"}},
        {"JSON member", R"({"client_secret":"ECHO-S03"})", {"ECHO-S03"}},
        {"JSON inside a string", R"("{\"device_code\":\"ECHO-S04\"}")", {"ECHO-S04"}},
        {"bearer credential", "Bearer ECHO-S05", {"ECHO-S05"}},
        {"callback query", "nuvlo://mcp/slack_oauth_callback?code=ECHO-S06&state=ECHO-S07", {"ECHO-S06", "ECHO-S07"}},
        {"callback record", R"({"code":"ECHO-S08","state":"ECHO-S09"})", {"ECHO-S08", "ECHO-S09"}},
        {"key record", R"({"type":"provider_key","value":"ECHO-S10"})", {"ECHO-S10"}},
        {"provider record", R"({"provider":"openai","key":"ECHO-S11"})", {"ECHO-S11"}},
        {"password", "password=ECHO-S12", {"ECHO-S12"}},
        {"API key", "apiKey: ECHO-S13", {"ECHO-S13"}},
        {"numeric token", R"({"token":73317331})", {"73317331"}},
        {"private key", "private_key=ECHO-S14", {"ECHO-S14"}},
        {"authorization header", "Authorization: Basic ECHO-S15\n", {"ECHO-S15"}},
        {"cookie header", "Cookie: sid=ECHO-S16; theme=dark\n", {"ECHO-S16"}},
    };
    return all;
}

std::string PeerSecretEcho::text()
{
    std::string text = std::string(keptWords) + ":";
    for (const auto& shape : shapes())
        text += " " + shape.text;
    return text;
}

ScriptedAnswer PeerSecretEcho::answer(int status)
{
    const auto echoed = text();
    return ScriptedAnswer::json(status, json::write(boost::json::object{{"detail", echoed}, {"error", echoed}, {"message", echoed}}));
}

std::optional<std::string> PeerSecretEcho::secretIn(std::string_view text)
{
    for (const auto& shape : shapes())
        for (const auto& secret : shape.secrets)
            if (text.find(secret) != std::string_view::npos)
                return secret;
    return std::nullopt;
}

} // namespace nuvlo::testing
